#pragma once

#include "vorn/backend/contacts/contact_record.h"

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts

namespace Controllers {

// On whose behalf the user's calls go out: the executive call contact, one of the executives the
// user may call for (contacts marked executive), or none for the user's own calls. The session's
// communications controller names it in the calls it starts. One per session, a child of it.
//
// The user chooses it in the main window's "Call As:" strip, whose menu offers "Myself" and the
// executives. It also answers how a call that rings in for an executive is shown (the name and
// number modes the service keeps for each executive of the user's list).
class ExecutiveHandler : public QObject
{
    Q_OBJECT
public:
    explicit ExecutiveHandler(QObject* parent);

    // Null: the user's own calls. A contact that is not an executive counts as none.
    Vorn::Contacts::IContact* getExecutiveCallContact() const;
    void setExecutiveCallContact(Vorn::Contacts::IContact* contact);

    // The user's list, where the modes are read.
    void setContacts(Vorn::Contacts::Contacts* contacts);
    // The modes of the executive with that contact id; the defaults for one not in the list.
    Contacts::ExecutiveModes::Mode nameMode(int contactId) const;
    Contacts::ExecutiveModes::Mode numberMode(int contactId) const;

signals:
    void executiveCallContactChanged();

private:
    Contacts::ExecutiveModes modesOf(int contactId) const;

    QPointer<Vorn::Contacts::IContact> m_Contact;
    QPointer<Vorn::Contacts::Contacts> m_Contacts;
};

} // namespace Controllers
} // namespace Vorn
