/*
 * Turns a communication session into the short texts shown for it: its title, a status tip and the
 * wording of a call state. Titles split early into groups, named by room owner, subject or room
 * name, and one-to-one sessions, named by caller address or contact. Each source is asked only
 * while the title is still empty, so the order of the steps is the order of preference. The
 * contact list is required for a title, while the call services only replace service codes with
 * readable wording.
 */
#include "Utils/comms/communication_session_ui_helper.h"

#include "Utils/rooms/zarn_url_handler.h"
#include "Utils/text/string_helper.h"

#include "vorn/actions/call_services_enabler.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/services/xmpp/xmpp_jid_validator.h"
#include "vorn/webcollab/webcollab_base.h"
#include "vorn/webcollab/webcollab_controller_base.h"

namespace Utils {

namespace {

using Vorn::Controllers::ChatInterface;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

// The name a SIP address shows: its display name, else its user part.
QString addressName(const Zu::Sip::UriPtr& uri)
{
    const Zu::Sip::Uri* raw = uri.Raw();
    if (!raw)
        return QString();
    // Only a null display name falls back to the user part; one that is empty but not null is
    // returned as it is, and the title then comes from the contact.
    return raw->displayName().isNull() ? raw->user() : raw->displayName();
}

} // namespace

CommunicationSessionUiHelper::CommunicationSessionUiHelper(Vorn::Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
{
}

void CommunicationSessionUiHelper::setCallServicesEnabler(Vorn::Actions::CallServicesEnabler* enabler)
{
    m_CallServices = enabler;
}

QString CommunicationSessionUiHelper::getFormCommunicationTitle(QObject* commsSession) const
{
    // An object of another type casts to null, which gives an empty title.
    return formCommunicationTitle(qobject_cast<CommunicationSession*>(commsSession));
}

QString CommunicationSessionUiHelper::getCommunicationStatusTip(QObject* commsSession) const
{
    const auto* session = qobject_cast<const CommunicationSession*>(commsSession);
    if (!session)
        return QString();
    // Sharing outranks the call and the call outranks the chat: each later step runs only while
    // the tip is empty. A share that is still starting therefore shows the call's tip when there
    // is one.
    QString tip;
    const uint state = session->getState();
    const Vorn::Webcollab::WebcollabBase* share = session->getWebCollab();
    // Relies on the order of the share states: everything after Starting counts as a running
    // share.
    if ((state & CommunicationSession::SharingState) && share
        && share->getState() > Vorn::Webcollab::WebcollabBase::Starting)
        tip = share->isFloorHolder() ? tr("Sharing Desktop") : tr("Viewing Share");
    if ((state & CommunicationSession::CallState) && tip.isEmpty() && session->getCall())
        tip = session->getCall()->isCallFromPhone() ? tr("Call from phone") : tr("Call");
    if ((state & CommunicationSession::ChatState) && tip.isEmpty()) {
        const auto* chat = qobject_cast<const ChatInterface*>(session->getChat());
        const QString last = chat ? chat->getLastMessage() : QString();
        if (!last.isNull()) {
            // Folds line breaks and runs of spaces, so a message of several lines becomes a tip of
            // one line.
            tip = last.simplified();
            // A share invitation is no message to show.
            if (Vorn::Webcollab::WebcollabControllerBase::containsShareTags(tip) != 0)
                tip.clear();
        }
    }
    return tip;
}

QString CommunicationSessionUiHelper::getCallStateText(int callState) const
{
    switch (callState) {
    case CallBasePtr::Calling:
    case CallBasePtr::CallingVideo:
        return tr("Calling");
    case CallBasePtr::Incoming:
    case CallBasePtr::IncomingVideo:
        return tr("Incoming Call");
    case CallBasePtr::Connected:
    case CallBasePtr::ConnectedVideo:
        return tr("Call Active");
    case CallBasePtr::Held:
    case CallBasePtr::OnHoldByPeer:
    case CallBasePtr::HeldBoth:
    case CallBasePtr::HeldConference:
        return tr("On Hold");
    // Any value not listed above ends here, including numbers that are no call state at all.
    default:
        return tr("Disconnected");
    }
}

QString CommunicationSessionUiHelper::myRoomTitle(const QString& roomAddress) const
{
    // An empty owner means the address is not that of a personal room; the empty result lets the
    // caller try its next source.
    const QString owner = ZarnUrlHandler::roomOwner(roomAddress);
    if (owner.isEmpty())
        return QString();
    const Vorn::Contacts::IContact* contact = m_Contacts ? m_Contacts->getContactByJid(owner) : nullptr;
    // Contact id 0 is treated as the user's own entry.
    if (contact && contact->getId() == 0)
        return tr("My Room");
    const QString name = contact && !contact->getUiName().isEmpty() ? contact->getUiName() : owner;
    return tr("%1's Room").arg(StringHelper::isolated(name));
}

QString CommunicationSessionUiHelper::formCommunicationTitle(const CommunicationSession* session) const
{
    // A session in no state has no title, even if its contact is known.
    if (!m_Contacts || !session || session->getState() == 0)
        return QString();
    const ChatInterface* chat = session->getChatInterface();
    const Vorn::Contacts::IContact* contact = session->getContact();
    if (session->isGroup()) {
        if (session->isMyRoomSession()) {
            if (contact) {
                if (contact->getId() == 0)
                    return tr("My Room") + QLatin1Char(' ') + tr("(Owner)");
                return tr("%1's Room").arg(StringHelper::isolated(contact->getUiName()));
            }
            // With no contact, the owner's name from the chat comes first and the room address
            // second. If both are missing the title stays empty, without the generic group text
            // used below.
            QString owner = chat ? chat->getRoomOwnerName() : QString();
            if (owner.isEmpty() && chat)
                owner = chat->getRoomAddress();
            return owner.isEmpty() ? QString() : tr("%1's Room").arg(StringHelper::isolated(owner));
        }
        // The subject wins over every other name, even in a room whose owner is known.
        QString title = chat ? chat->getSubject() : QString();
        // Somebody's My Room is known by its owner, as the contact list names them.
        if (title.isEmpty() && chat)
            title = myRoomTitle(chat->getRoomAddress());
        // A named room is known by its name; a group started on a few contacts has none.
        using Vorn::Services::Xmpp::XmppJidValidator;
        // The room name is taken only for a named room; other groups go on to the generic title.
        if (title.isEmpty() && chat && !chat->getRoomAddress().isEmpty()
            && XmppJidValidator::getRoomType(chat->getRoomAddress()) == XmppJidValidator::NamedRoom)
            title = chat->getContactName();
        if (title.isEmpty())
            title = tr("Group Communications");
        // A room's subject and name are its members' words: set apart from the text added to them.
        if (chat && chat->isRoomOwner())
            title = StringHelper::isolated(title) + QLatin1Char(' ') + tr("(Owner)");
        return title;
    }
    QString title;
    const CallBasePtr* call = session->getCall();
    // An incoming call for an executive is titled by its calling address ahead of the session's
    // contact; an outgoing one uses the contact.
    if (call && call->isExecutiveCall() && call->isIncoming())
        title = addressName(call->getFromUri());
    if (title.isEmpty() && contact) {
        // A session tied to a first call is the second leg of a transfer, so the title says so.
        title = session->getHasAssociatedFirstCall()
            ? tr("Transfer Call: %1").arg(StringHelper::isolated(contact->getUiName()))
            : contact->getUiName();
    }
    // The whole title must equal a code: if the park retrieval code is *88, "*88" becomes
    // "Retrieve Parked Call", but "Transfer Call: *88" stays. The check for an empty title keeps
    // an unset code from matching a session without a name.
    if (!title.isEmpty() && m_CallServices) {
        if (title == m_CallServices->getRetrieveCallParkCode())
            title = tr("Retrieve Parked Call");
        else if (title == m_CallServices->getCallPullCode())
            title = tr("Pull Call");
    }
    return title;
}

} // namespace Utils
