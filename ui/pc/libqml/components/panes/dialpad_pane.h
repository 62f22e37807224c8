#pragma once

#include "vorn/contacts/icontact.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Contacts {
class Contacts;
}
} // namespace Vorn

namespace QML {
namespace Panes {

// The number the user typed, in the dial pad or the search field, as a contact the main actions
// can act on (the dialled-number contact, owned here), and the dial pad's last text, which it
// shows again when it comes back.
class DialpadPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Vorn::Contacts::IContact* dialledNumberContact READ dialledNumberContact CONSTANT)
    Q_PROPERTY(QString dialpadText READ dialpadText NOTIFY dialpadTextChanged)

public:
    // Without a contacts manager there is no dialled-number contact.
    DialpadPane(Vorn::Contacts::Contacts* manager, QObject* parent);
    ~DialpadPane() override;

    Vorn::Contacts::IContact* dialledNumberContact() const { return m_DialledNumberContact; }
    QString dialpadText() const { return m_DialpadText; }

    // The search field's text: what a call to the dialled-number contact dials.
    void setSearchText(const QString& text);
    // Every edit of the dial pad outside a call: only a valid number is dialled; false when there
    // is no dialled-number contact.
    bool setDialpadText(const QString& text);

signals:
    void dialpadTextChanged();

private:
    QString m_DialpadText;
    // Temporary contacts have no parent.
    QPointer<Vorn::Contacts::IContact> m_DialledNumberContact;
};

} // namespace Panes
} // namespace QML
