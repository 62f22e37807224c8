#pragma once

#include <QAbstractListModel>
#include <QList>

namespace Vorn {
namespace Sessions {

class SubSession;

// The sub-sessions of a session as a list, one row each in the order they were added; the role
// "subSession" holds the SubSession object. A sub-session's row goes when the object is destroyed.
// The rows do not change with a sub-session's state: readers follow the object's own properties.
class SubSessionModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubSessionRole = Qt::UserRole + 1 };

    explicit SubSessionModel(QObject* parent = nullptr);

    // Appends a row; null, or a sub-session listed already, adds none.
    void add(SubSession* subSession);
    SubSession* subSessionAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void onDestroyed(QObject* object);

    // The sub-sessions, not owned, kept as QObjects: a destroyed one is found by address alone and
    // leaves before anyone reads it again.
    QList<QObject*> m_SubSessions;
};

} // namespace Sessions
} // namespace Vorn
