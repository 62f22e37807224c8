/*
 * Turns a communication session or a call state into the words shown to the user. The QObject
 * entry points cast their argument first, so a null or foreign object becomes a null session and
 * yields an empty text. Titles come from the session's contact, with rooms and groups told apart
 * before the one-to-one case.
 */
#include "Utils/communication_session_ui_helper.h"

#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"

namespace Utils {

CommunicationSessionUiHelper::CommunicationSessionUiHelper(Vorn::Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
{
}

QString CommunicationSessionUiHelper::getFormCommunicationTitle(QObject* commsSession) const
{
    return formCommunicationTitle(qobject_cast<Vorn::Controllers::CommunicationSession*>(commsSession));
}

QString CommunicationSessionUiHelper::getCommunicationStatusTip(QObject* commsSession) const
{
    const auto* session = qobject_cast<const Vorn::Controllers::CommunicationSession*>(commsSession);
    if (!session)
        return QString();
    // Sharing is tested before chat, so a session with both reads as Desktop Share.
    if (session->webCollabActive())
        return tr("Desktop Share");
    if (session->chatActive())
        return tr("Chat");
    return QString();
}

QString CommunicationSessionUiHelper::getCallStateText(int callState) const
{
    // Several states share one text, and a value not listed here falls to Disconnected.
    switch (callState) {
    case 1:
    case 11:
        return tr("Calling");
    case 2:
    case 12:
        return tr("Incoming Call");
    case 3:
    case 5:
        return tr("Call Active");
    case 7:
    case 8:
    case 9:
    case 10:
        return tr("On Hold");
    default:
        return tr("Disconnected");
    }
}

QString CommunicationSessionUiHelper::formCommunicationTitle(
    const Vorn::Controllers::CommunicationSession* session) const
{
    if (!m_Contacts || !session || session->getState() == 0)
        return QString();
    const Vorn::Contacts::IContact* contact = session->getContact();
    if (session->isGroup()) {
        if (session->isMyRoomSession()) {
            // Without the room's chat there is no owner name to show.
            if (!contact)
                return QString();
            // Contact id 0 marks the user's own room, which gets fixed wording instead of a name.
            if (contact->getId() == 0)
                return tr("My Room") + QLatin1Char(' ') + tr("(Owner)");
            return tr("%1's Room").arg(contact->getUiName());
        }
        return tr("Group Communications");
    }
    if (!contact)
        return QString();
    // A session with an associated first call is titled as a transfer: contact Ada gives "Transfer
    // Call: Ada".
    if (session->getHasAssociatedFirstCall())
        return tr("Transfer Call: %1").arg(contact->getUiName());
    return contact->getUiName();
}

} // namespace Utils
