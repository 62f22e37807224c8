#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Contacts {

// A contact of the platform as the user interface sees it: its id and the name to show for it.
// The contact store grows the rest (addresses, presence, groups) as windows come to need it.
class IContact : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QString uiName READ getUiName NOTIFY uiNameChanged)

public:
    // Id 0 is the signed-in user's own contact.
    explicit IContact(int id, const QString& uiName = QString(), QObject* parent = nullptr);
    ~IContact() override;

    int getId() const { return m_Id; }
    // The name shown in lists and menus; may be empty when the store knows none.
    QString getUiName() const { return m_UiName; }
    void setUiName(const QString& uiName);

signals:
    void uiNameChanged();

private:
    const int m_Id;
    QString m_UiName;
};

} // namespace Contacts
} // namespace Vorn
