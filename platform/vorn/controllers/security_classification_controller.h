#pragma once

#include <QObject>
#include <QStringList>

class QAbstractItemModel;
class QStringListModel;

namespace Vorn {
namespace Controllers {

// The security classifications the service offers for calls, as the sign-in gives them: the rows
// of a call's classification menu (callClassificationsModel, the text in Qt::DisplayRole, in the
// service's order). The session has one only when its service offers classifications; its
// communications then show the call's classification and let the user change it
// (CommunicationSession::setCurrentCallSecurityClassification).
class SecurityClassificationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* callClassificationsModel READ callClassificationsModel CONSTANT)

public:
    SecurityClassificationController(const QStringList& callClassifications, QObject* parent);

    QAbstractItemModel* callClassificationsModel() const;

private:
    QStringListModel* m_CallClassifications;
};

} // namespace Controllers
} // namespace Vorn
