/*
 * Keeps the waiting guests by trimmed, lower-case address and signals when one comes or goes. The
 * list changes before the signal, so waiting() already agrees with it; the user's answers are only
 * passed on and leave the list as it is until end() is called.
 */
#include "vorn/controllers/session_guests.h"

#include "vorn/contacts/icontact.h"

namespace Vorn {
namespace Controllers {

SessionGuests::SessionGuests(CommunicationSession* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
{
}

void SessionGuests::add(Vorn::Contacts::IContact* guest, const QString& address)
{
    const QString key = address.trimmed().toLower();
    // A contact destroyed meanwhile reads as null, so its address can be added again, while a live
    // one is not announced twice.
    if (!guest || key.isEmpty() || m_Guests.value(key))
        return;
    m_Guests.insert(key, guest);
    emit guestWaiting(m_Session, Vorn::Contacts::ContactPtr(guest));
}

void SessionGuests::end(const QString& address)
{
    const QPointer<Vorn::Contacts::IContact> guest = m_Guests.take(address.trimmed().toLower());
    if (!guest)
        return;
    emit guestGone(m_Session, Vorn::Contacts::ContactPtr(guest.data()));
    // A guest outside the user's list was made for the request alone.
    if (guest->parent() == parent())
        guest->deleteLater();
}

QList<Vorn::Contacts::IContact*> SessionGuests::waiting() const
{
    QList<Vorn::Contacts::IContact*> guests;
    for (const QPointer<Vorn::Contacts::IContact>& guest : m_Guests)
        if (guest)
            guests << guest.data();
    return guests;
}

void SessionGuests::admit(const QString& jid)
{
    if (!jid.trimmed().isEmpty())
        emit answered(jid.trimmed(), true);
}

void SessionGuests::turnAway(const QString& jid)
{
    if (!jid.trimmed().isEmpty())
        emit answered(jid.trimmed(), false);
}

} // namespace Controllers
} // namespace Vorn
