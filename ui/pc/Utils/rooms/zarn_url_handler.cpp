/*
 * Takes a room-join link from its payload to the signal createMyRoomSession. initialize parses it,
 * settles which room is meant and notes in the readiness flags what has to be waited for; an unset
 * flag means no waiting. Changes in the watched objects update the flags and lead back to
 * checkAllReady, which waits on or, for a link from Outside, asks the user before joining.
 * stopWaiting ends the watching and the timer before the link moves on, fails by timeout or is
 * initialized again.
 */
#include "Utils/rooms/zarn_url_handler.h"

#include "Dialogs/message_window.h"
#include "Utils/rooms/zarn_link.h"
#include "Utils/text/string_helper.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

namespace Utils {

using Vorn::Sessions::SubSession;

namespace {

// The dot belongs to the label, so a domain like "myroomx.example.com" does not match.
const QLatin1String RoomDomainLabel("myroom.");

} // namespace

ZarnUrlHandler::ZarnUrlHandler(const QString& payload, Origin origin)
    : m_Payload(payload)
    , m_Origin(origin)
{
    m_Timer.setSingleShot(true);
    m_Timer.setInterval(TimeoutMs);
    connect(&m_Timer, &QTimer::timeout, this, &ZarnUrlHandler::onTimeout);
}

ZarnUrlHandler::~ZarnUrlHandler()
{
    // An answer must not reach a link that was replaced or whose session ended.
    if (m_Question) {
        // Disconnected before closing, so that an answer sent by the closing window does not call
        // onAnswer during destruction.
        disconnect(m_Question.data(), nullptr, this, nullptr);
        m_Question->close();
    }
}

QString ZarnUrlHandler::roomOwner(const QString& roomJid)
{
    const int at = roomJid.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return QString();
    const QString domain = roomJid.mid(at + 1);
    if (!domain.startsWith(RoomDomainLabel, Qt::CaseInsensitive) || domain.size() == RoomDomainLabel.size())
        return QString();
    return roomJid.left(at) + QLatin1Char('@') + domain.mid(RoomDomainLabel.size());
}

void ZarnUrlHandler::initialize(Vorn::Sessions::SessionManagerBase* session)
{
    if (!session)
        return;
    // Drops what an earlier call was watching, so its signals do not mix with those of this
    // session.
    stopWaiting();
    m_Contacts = session->contactsManager();

    ZarnLink link;
    const ZarnLink::Problem problem = ZarnLink::parse(m_Payload, &link);
    if (problem != ZarnLink::None) {
        // The link's text may be anyone's: only why it was refused goes to the log.
        ZU_LOG_WARNING << "Room-join link refused: " << ZarnLink::problemText(problem);
        return;
    }
    ZU_LOG_INFO << "uri: " << ZarnLink::decode(m_Payload);
    m_Call = link.call;
    m_Webcollab = link.webcollab;
    m_ContactJid = link.jid;
    ZU_LOG_INFO << "m_ContactJid: " << m_ContactJid;

    if (!m_ContactJid.isEmpty()) {
        // The owner's room is the one the contact list knows; the link's own chat address is not
        // trusted then.
        m_Chat.clear();
        const Vorn::Contacts::IContact* owner = m_Contacts.data() ? m_Contacts->getContactByJid(m_ContactJid) : nullptr;
        if (owner) {
            m_Chat = owner->getPropertyValue(Vorn::Contacts::Properties::MyRoomChatAddress).toString();
            ZU_LOG_INFO << "m_Chat: " << m_Chat;
        }
        if (m_Chat.isEmpty())
            ZU_LOG_WARNING << "Room-join link: the owner's room is not known";
    } else {
        // Without an owner in the link, its own chat address is all there is to go by.
        m_Chat = link.chat;
    }

    Vorn::Controllers::CommsSessionController* controller = session->getCommsSessionController();
    if (!controller)
        return;
    // The unique connection keeps a repeated initialize from connecting twice, which would make
    // one join create two sessions.
    connect(this, &ZarnUrlHandler::createMyRoomSession, controller,
        &Vorn::Controllers::CommsSessionController::createMyRoomSession, Qt::UniqueConnection);
    if (!m_Call.isEmpty())
        addSubsession(session->getSubSession(SubSession::SIP), m_CallReady);
    if (!m_Chat.isEmpty() || !m_Webcollab.isEmpty())
        addSubsession(session->getSubSession(SubSession::XMPP), m_ChatReady);
    Vorn::MyRoom::Controller* myRoom = session->myroomController();
    // The flag stays unset here for a chat the controller does not recognize, and such a room does
    // not wait for the controller.
    if (myRoom && myRoom->isMyRoomChat(m_Chat)) {
        m_Watched.append(myRoom);
        m_MyRoomReady = myRoom->isReady();
        ZU_LOG_INFO << "is MyRoom: " << myRoom << " ready: " << *m_MyRoomReady;
        connect(myRoom, &Vorn::MyRoom::Controller::myRoomReady, this, &ZarnUrlHandler::onMyRoomReady);
    }
    // Everything may be connected already, and then no signal would come to start the check.
    checkAllReady();
}

void ZarnUrlHandler::addSubsession(SubSession* subSession, Readiness& ready)
{
    // A missing or disabled subsession is not waited for: its flag is not set here, so a disabled
    // SIP does not hold up the chat.
    if (!subSession || !subSession->isEnabled())
        return;
    m_Watched.append(subSession);
    ready = subSession->getState() == SubSession::Connected;
    ZU_LOG_INFO << "Subsession included: " << subSession << " " << *ready;
    connect(subSession, &SubSession::stateChanged, this, &ZarnUrlHandler::onStateChanged);
}

void ZarnUrlHandler::checkAllReady()
{
    // Without a chat address there is neither a join nor a timeout message.
    if (m_Chat.isEmpty())
        return;
    // Restarted at each check, so the time limit runs from the last reported change, not from the
    // start.
    m_Timer.start();
    // An unset flag counts as ready. With the call unset and the chat false the link waits; once
    // the chat turns true it goes on.
    const auto ready = [](const Readiness& flag) { return !flag || *flag; };
    if (!ready(m_CallReady) || !ready(m_ChatReady) || !ready(m_MyRoomReady))
        return;
    // Comes before the question, so that a connection change while it is open does not ask a
    // second time.
    stopWaiting();
    if (m_Origin == Outside)
        askUser();
    else
        join();
}

void ZarnUrlHandler::stopWaiting()
{
    for (const QPointer<const QObject>& watched : qAsConst(m_Watched)) {
        // A watched object may be gone by now, which its QPointer shows. The connections from it
        // to this handler are cut; the one from this handler to the session controller stays, as
        // join() needs it.
        if (watched)
            disconnect(watched.data(), nullptr, this, nullptr);
    }
    m_Watched.clear();
    m_Timer.stop();
}

void ZarnUrlHandler::onStateChanged(const SubSession* subSession, SubSession::State state)
{
    if (!subSession)
        return;
    ZU_LOG_INFO << "Subsession " << subSession << " state: " << int(state);
    const bool connected = state == SubSession::Connected;
    // Tests whether the flag is set, not whether it is true: a subsession left out at the start is
    // not brought in by its signal. A lost connection sets the flag back to false.
    if (subSession->getType() == SubSession::SIP && m_CallReady)
        m_CallReady = connected;
    else if (subSession->getType() == SubSession::XMPP && m_ChatReady)
        m_ChatReady = connected;
    checkAllReady();
}

void ZarnUrlHandler::onMyRoomReady()
{
    ZU_LOG_INFO << "My Room ready: " << sender();
    m_MyRoomReady = true;
    checkAllReady();
}

// Prefers the owner's name from the contact list, then the owner's address, and falls back to the
// chat address when no owner can be derived from it.
QString ZarnUrlHandler::roomName() const
{
    const QString owner = roomOwner(m_Chat);
    if (owner.isEmpty())
        return m_Chat;
    const Vorn::Contacts::IContact* contact = m_Contacts.data() ? m_Contacts->getContactByJid(owner) : nullptr;
    return contact ? contact->getUiName() : owner;
}

void ZarnUrlHandler::onTimeout()
{
    // Stops first, so that a connection that comes up late does not join after the failure was
    // shown.
    stopWaiting();
    Dialogs::MessageWindow::showInformation(tr("Failed to Join Room"),
        tr("Failed to join %1's room due to network connection issues. Please try again after the connection is "
           "restored")
            .arg(Utils::StringHelper::isolated(roomName())),
        false, 0, QDialogButtonBox::Ok, false, nullptr);
}

void ZarnUrlHandler::askUser()
{
    // Nothing joins or calls on another program's word alone.
    QString text = tr("A link asks you to join %1's room (%2).").arg(Utils::StringHelper::isolated(roomName()), m_Chat);
    // The call is mentioned because agreeing passes its address on to the session as well.
    if (!m_Call.isEmpty())
        text += QLatin1Char('\n') + tr("Joining also calls %1.").arg(m_Call);
    text += QLatin1Char('\n') + tr("Do you want to join?");
    m_Question = Dialogs::MessageWindow::showQuestion(
        tr("Join Room"), text, false, QDialogButtonBox::Yes | QDialogButtonBox::No, false, false, nullptr);
    // Without a window there is no answer, and so no join.
    if (!m_Question)
        return;
    m_Question->setFocusButton(QDialogButtonBox::No);
    // With this handler as context, the connection ends when the handler is destroyed and the
    // lambda cannot outlive it.
    connect(m_Question, &Dialogs::MessageWindow::accepted, this,
        [this](bool accepted, bool /*dontAskAgain*/) { onAnswer(accepted); });
}

void ZarnUrlHandler::onAnswer(bool join)
{
    // Forgotten first, so the destructor does not close a window that has been answered.
    m_Question = nullptr;
    if (join)
        this->join();
    else
        ZU_LOG_INFO << "Room-join link declined by the user";
}

// Both origins end here, with the values initialize stored; the call and the collaboration address
// may be empty.
void ZarnUrlHandler::join()
{
    emit createMyRoomSession(m_Call, m_Chat, m_Webcollab);
}

} // namespace Utils
