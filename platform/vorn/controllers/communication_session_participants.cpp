// The session's participants model, made by the controller's feed on first use, and the guests
// who wait at the door of the session's room.
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/session_participants_feed.h"

namespace Vorn {
namespace Controllers {

Vorn::Models::CommsSessionParticipants* CommunicationSession::getParticipants() const
{
    if (!m_Participants && m_Controller && m_Controller->participantsFeed())
        m_Participants = m_Controller->participantsFeed()->createParticipants(const_cast<CommunicationSession*>(this));
    return m_Participants;
}

bool CommunicationSession::getMeetMeConferenceStarted() const
{
    return callActive() && (isMyRoomSession() || (m_Call && m_Call->isConferenceCall()));
}

bool CommunicationSession::getMeetMeConferenceLocked() const
{
    const Vorn::Models::CommsSessionParticipants* participants = getParticipants();
    return participants && participants->getMeetMeIvqActionsHandler()
        && participants->getMeetMeIvqActionsHandler()->isConferenceLocked();
}

void CommunicationSession::addGuestRequest(Vorn::Contacts::IContact* guest, const QString& address)
{
    const QString key = address.trimmed().toLower();
    if (!guest || key.isEmpty() || m_Guests.value(key))
        return;
    m_Guests.insert(key, guest);
    emit showGuestNotification(this, Vorn::Contacts::ContactPtr(guest));
}

void CommunicationSession::endGuestRequest(const QString& address)
{
    const QPointer<Vorn::Contacts::IContact> guest = m_Guests.take(address.trimmed().toLower());
    if (!guest)
        return;
    emit hideGuestNotification(this, Vorn::Contacts::ContactPtr(guest.data()));
    // A guest outside the user's list was made for the request alone.
    if (guest->parent() == this)
        guest->deleteLater();
}

QList<Vorn::Contacts::IContact*> CommunicationSession::waitingGuests() const
{
    QList<Vorn::Contacts::IContact*> guests;
    for (const QPointer<Vorn::Contacts::IContact>& guest : m_Guests)
        if (guest)
            guests << guest.data();
    return guests;
}

void CommunicationSession::handleNewGuestRequestAccepted(const QString& jid)
{
    answerGuest(jid, true);
}

void CommunicationSession::handleNewGuestRequestRejected(const QString& jid)
{
    answerGuest(jid, false);
}

void CommunicationSession::answerGuest(const QString& jid, bool admit)
{
    const ChatInterface* chat = getChatInterface();
    if (!m_Controller || !chat || !chat->isGroupChat() || jid.trimmed().isEmpty())
        return;
    m_Controller->answerGuest(this, chat->getRoomAddress(), jid.trimmed(), admit);
}

} // namespace Controllers
} // namespace Vorn
