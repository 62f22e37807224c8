#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Contacts {
class IContact;
using ContactPtr = Vorn::Utils::SharedPointer<IContact>;
} // namespace Contacts

namespace Controllers {

class CommunicationSession;

// The guests at the door of one session's room (the user's My Room): who waits, announced as each
// comes and goes, and the user's answer to each (answered), which the session sends to the service.
// The service answers by the room's occupants. A child of the session (CommunicationSession::guests()).
class SessionGuests : public QObject
{
    Q_OBJECT
public:
    // parent: the session.
    SessionGuests(CommunicationSession* session, QObject* parent);

    // One waits (its contact, which the session may own: then it goes when the guest stops waiting).
    void add(Vorn::Contacts::IContact* guest, const QString& address);
    // It stops waiting: let in, turned away or gone.
    void end(const QString& address);
    // The guests who wait now.
    QList<Vorn::Contacts::IContact*> waiting() const;
    // The user lets the guest (its address in the room) in, or turns it away: answered, unless the
    // address is empty.
    Q_INVOKABLE void admit(const QString& jid);
    Q_INVOKABLE void turnAway(const QString& jid);

signals:
    void guestWaiting(Vorn::Controllers::CommunicationSession* session, Vorn::Contacts::ContactPtr contact);
    void guestGone(Vorn::Controllers::CommunicationSession* session, Vorn::Contacts::ContactPtr contact);
    void answered(const QString& jid, bool admit);

private:
    CommunicationSession* m_Session; // the parent
    QHash<QString, QPointer<Vorn::Contacts::IContact>> m_Guests; // by lower-case address
};

} // namespace Controllers
} // namespace Vorn
