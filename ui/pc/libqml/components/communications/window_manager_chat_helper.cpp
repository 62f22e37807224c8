/*
 * Gives chat sessions their user interface: a message model for the window, popups for messages,
 * file offers, shares and guests, and the dialogs and message boxes of chat rooms. Initialize
 * comes first, because the later methods read the session, contacts and chat controller it stores
 * and depend on the connections it makes. Room traffic runs in a loop: controller signals open
 * dialogs here, and the users' answers leave through this object's own signals, which Initialize
 * has connected back to the controller. Open room dialogs are kept in a map by room, shared by the
 * form, member-list and clean-up handlers. A popup's acceptance returns through one slot that
 * finds the session from the sender.
 */
#include "libqml/components/communications/window_manager_chat_helper.h"

#include "Dialogs/message_window.h"
#include "Models/Chat/message_model.h"
#include "Providers/factory.h"
#include "Utils/comms/comms_popup_stack.h"
#include "Utils/rooms/configure_room.h"
#include "Utils/rooms/delete_room_dialog.h"
#include "Utils/rooms/xmpp_password_dialog.h"
#include "Utils/sounds/sounds_player.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/models/ft_model.h"
#include "vorn/models/smileys.h"
#include "vorn/my_room/controller.h"
#include "vorn/services/xmpp/xmpp_jid_validator.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/webcollab/webcollab_base.h"
#include "vorn/webcollab/webcollab_controller_base.h"
#include "zu/core/logging/logging.h"

namespace Utils {

namespace {

using ConfigId = Vorn::Configuration::Id;
using Vorn::Controllers::ChatError;
using Vorn::Controllers::ChatInterface;
using Vorn::Controllers::CommunicationSession;

// The popup stack's types.
constexpr int ChatPopup = 1;
// Chosen instead of ChatPopup when the window's message model says its last event was a file
// offer.
constexpr int FileOfferPopup = 2;
constexpr int GuestPopup = 3;

// A failed connection is only logged; the caller carries on with the dialog it was building.
void checkConnection(bool connected, const char* check)
{
    if (!connected)
        ZU_LOG_ERROR << check << " failed";
}

// Lower-casing makes lookups ignore case, so "Team" and "team" lead to the same dialog. Inserts
// and lookups in m_ConfigWindows must both go through this key.
QString roomKey(const QString& roomJid)
{
    return roomJid.toLower();
}

} // namespace

// The sound player is a child of this object. The stack passed in is used only for file offers
// announced from setupChat; the show methods take theirs as an argument.
WindowManagerChatHelper::WindowManagerChatHelper(CommsPopupStack* notifications, QObject* parent)
    : QObject(parent)
    , m_Notifications(notifications)
    , m_MessagePlayer(new Sounds::IncomingMessagePlayer(this))
{
}

WindowManagerChatHelper::~WindowManagerChatHelper()
{
    // The dialogs have no parent: they go with the session's windows, not with us.
    for (const QPointer<QObject>& dialog : qAsConst(m_ConfigWindows))
        if (dialog)
            disconnect(dialog, nullptr, this, nullptr);
}

// Call it once per controller: the connections below do not ask for uniqueness, so a repeat would
// deliver each signal twice.
bool WindowManagerChatHelper::Initialize(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
    Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory, const Vorn::Models::SmileysPtr& smileys)
{
    m_Contacts = contacts;
    m_Session = session;
    m_Factory = factory;
    m_Smileys = smileys;
    m_XmppChat = session ? session->getXmppChatController() : nullptr;
    if (Vorn::Controllers::XmppChatController* controller = m_XmppChat) {
        using Controller = Vorn::Controllers::XmppChatController;
        // Signal to signal: the password prompts emit into this object's signals, and these pass
        // the answer on to the controller. The prompts therefore need no controller of their own.
        ZU_CONNECT(
            this, &WindowManagerChatHelper::passwordEnterCanceled, controller, &Controller::passwordEnterCanceled);
        ZU_CONNECT(this, &WindowManagerChatHelper::passwordEntered, controller, &Controller::passwordEntered);
        ZU_CONNECT(
            controller, &Controller::xmppRoomConfigReceived, this, &WindowManagerChatHelper::xmppRoomConfigReceived);
        ZU_CONNECT(this, &WindowManagerChatHelper::roomConfigured, controller, &Controller::roomConfigured);
        ZU_CONNECT(
            controller, &Controller::roomDestructionFailed, this, &WindowManagerChatHelper::roomDestructionFailed);
        ZU_CONNECT(controller, &Controller::roomConfigurationForbidden, this,
            &WindowManagerChatHelper::roomConfigurationForbidden);
        ZU_CONNECT(controller, &Controller::memberListReceived, this, &WindowManagerChatHelper::onMemberListReceived);
        // A refused join comes before the room has a chat to report it.
        ZU_CONNECT(controller, &Controller::roomJoinFailed, this, &WindowManagerChatHelper::handleAuthFailError);
    }
    // Also true without a session or chat controller, so the result does not tell whether room
    // functions are available.
    return true;
}

Vorn::Controllers::XmppChatController* WindowManagerChatHelper::xmppChat() const
{
    return m_XmppChat.data();
}

// False until Initialize has supplied a factory.
bool WindowManagerChatHelper::alwaysOnTop() const
{
    return m_Factory && m_Factory->isAlwaysOnTop();
}

// Closes the box when this object is destroyed, so that a message about a room does not outlast
// the session part that raised it. A null box is accepted.
void WindowManagerChatHelper::tieToHelper(Dialogs::MessageWindow* box)
{
    if (box)
        ZU_CONNECT(this, &QObject::destroyed, box, &QWidget::close);
}

// Null both for a room that was never entered and for one whose dialog is already gone, since the
// map holds guarded pointers. Callers take null as "no dialog open".
Dialogs::ConfigureRoom* WindowManagerChatHelper::configWindow(const QString& roomJid) const
{
    return qobject_cast<Dialogs::ConfigureRoom*>(m_ConfigWindows.value(roomKey(roomJid)).data());
}

// Chat set-up

void WindowManagerChatHelper::setupChat(CommunicationSession* session, QML::CommunicationsWindow* window)
{
    ChatInterface* chat = session ? session->getChatInterface() : nullptr;
    if (!chat || !window)
        return;
    auto* participants = qobject_cast<Vorn::Models::CommsSessionParticipants*>(session->getParticipants());
    window->setParticipants(session->getParticipants());
    // Contact 0 serves as the user's own entry here; its name becomes the model's own display
    // name. Without contacts the name stays unset.
    const Vorn::Contacts::IContact* own = m_Contacts ? m_Contacts->getContact(0) : nullptr;

    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    // The window is the parent, so the model lives no longer than it. The setting switches links
    // off, hence the negation: flag set gives false, flag clear gives true.
    auto* model = new Models::Chat::MessageModel(
        m_Contacts, !Vorn::Configuration::flag(config, ConfigId::ChatLinksOff), window);
    model->setParticipants(participants);
    model->setSmileys(m_Smileys);
    model->setSourceModel(chat->getChatModel());
    model->setChat(chat);
    model->setConfig(config);
    if (own)
        model->setOwnDisplayName(own->getUiName());
    // Protected slots of the page model, reached by their signatures.
    connect(chat, SIGNAL(typersChanged(QStringList)), model, SLOT(typersChanged(QStringList)));
    // Connections by signature are checked only at run time. Renaming the signal or slot still
    // compiles, but the link is then lost.
    connect(chat, SIGNAL(ftRejectedByExtension()), model, SLOT(onFtRejectedByExtension()));

    // Only one-to-one chats need a contact and get a file-transfer model; a group chat goes
    // straight on to the hand-over below.
    if (!chat->isGroupChat()) {
        Vorn::Contacts::IContact* contact = session->getContact();
        if (!contact) {
            // Without its party a one-to-one page has nobody to show; the window keeps none.
            model->deleteLater();
            // Leaves before the hand-over, so the window has participants but no message model,
            // and none of the connections below are made.
            return;
        }
        Vorn::Controllers::FtController* transfers = m_Session ? m_Session->getFtController() : nullptr;
        if (Vorn::Models::FTModel* files = transfers ? transfers->getCreateFTModel(contact) : nullptr) {
            model->setFtModel(files);
            // A file offered while the window is hidden is announced like a message.
            QPointer<CommunicationSession> guarded = session;
            // The connection ends with the window, but the session can go earlier, so both are
            // checked when the file arrives. A popup needs a hidden window and an incoming
            // session; with a visible window or an outgoing session nothing is announced.
            QPointer<QML::CommunicationsWindow> shown = window;
            connect(files, &Vorn::Models::FTModel::newFTAdded, window, [this, guarded, shown] {
                if (guarded && shown && !shown->isVisible() && guarded->isIncoming())
                    showChatNotification(guarded, m_Notifications, shown);
            });
        }
    }
    // Handed over only now, when source, participants and file transfers are in place, so the
    // window does not get a half-prepared model.
    window->setMessageModel(model);
    window->setSmileys(m_Smileys.Raw());

    // Unique because showChatNotification makes the same connection. Without that, a single
    // refused join would open two password prompts.
    ZU_CONNECT(chat, &ChatInterface::authorizationFailed, this, &WindowManagerChatHelper::handleAuthFailError,
        Qt::UniqueConnection);
    ZU_CONNECT(chat, &ChatInterface::messageSendingFailed, window->chatPane(),
        &QML::Communications::ChatPane::messageSendingFailed, Qt::UniqueConnection);
    ZU_CONNECT(window, &QML::CommunicationsWindow::playIncomingMessageSound, m_MessagePlayer,
        &Sounds::IncomingMessagePlayer::play, Qt::UniqueConnection);
}

// Only the window matters here. It may be null or have no message model, for instance when
// setupChat left early; then there is nothing to detach.
void WindowManagerChatHelper::detachFileTransfers(
    CommunicationSession* /*session*/, QML::CommunicationsWindow* window, Providers::Factory* /*factory*/)
{
    if (auto* model = window ? qobject_cast<Models::Chat::MessageModel*>(window->messageModel()) : nullptr)
        model->unsetFtModel();
}

// Popups

void WindowManagerChatHelper::showChatNotification(
    CommunicationSession* session, CommsPopupStack* notifications, QML::CommunicationsWindow* window)
{
    ChatInterface* chat = session ? session->getChatInterface() : nullptr;
    if (!chat || !notifications || !window) {
        ZU_LOG_ERROR << "Utils::WindowManagerChatHelper::showChatNotification"
                     << " "
                     << "function preconditions not met!";
        return;
    }
    const QString lastMessage = chat->getLastMessage();
    // A message with share tags belongs to a web collaboration, so it is not announced as chat
    // text.
    if (Vorn::Webcollab::WebcollabControllerBase::containsShareTags(lastMessage))
        return;
    auto* model = qobject_cast<Models::Chat::MessageModel*>(window->messageModel());
    const bool fileOffer = model && model->lastEventIsFileOffer();
    // A one-to-one chat needs something to announce: text, a file offer or an active share. With
    // an empty last message and neither of the others, it stops here. A group chat goes on even
    // without a message.
    if (!chat->isGroupChat() && lastMessage.isEmpty() && !fileOffer && !session->webCollabActive())
        return;
    auto* popup = qobject_cast<QML::CommunicationNotification*>(
        notifications->addCommsNotification(session, fileOffer ? FileOfferPopup : ChatPopup));
    // The stack may yield no usable popup. Leaving before the sound means the user hears one only
    // when there is something to see.
    if (!popup)
        return;
    ZU_LOG_DEBUG << "showChatNotification" << session->getId() << (fileOffer ? "file offer" : "chat");
    m_MessagePlayer->play();
    // The slot identifies the session through sender(), so the popup itself must be the emitter; a
    // lambda or relay in between would break that.
    ZU_CONNECT(popup, &QML::CommunicationNotification::chatNotificationAccepted, this,
        &WindowManagerChatHelper::chatNotificationAccepted);
    // Ignoring the popup closes the chat itself, not just the popup.
    ZU_CONNECT(
        popup, &QML::CommunicationNotification::chatNotificationIgnored, session, &CommunicationSession::closeChat);
    // The popup is obsolete once the user sees the window, or once the chat closes.
    ZU_CONNECT(window, &QML::CommunicationsWindow::windowVisible, popup, &QWidget::close);
    ZU_CONNECT(chat, &ChatInterface::closed, popup, &QWidget::close);
    ZU_CONNECT(chat, &ChatInterface::authorizationFailed, this, &WindowManagerChatHelper::handleAuthFailError,
        Qt::UniqueConnection);
}

// Unlike the chat popup, this one looks at no message text, and ignoring it is not connected to
// closing the chat.
void WindowManagerChatHelper::showShareNotification(
    CommunicationSession* session, CommsPopupStack* notifications, QML::CommunicationsWindow* window)
{
    if (!session || !notifications || !window)
        return;
    // The chat popup says "Click to open share" for a one-to-one session with a share.
    auto* popup
        = qobject_cast<QML::CommunicationNotification*>(notifications->addCommsNotification(session, ChatPopup));
    if (!popup)
        return;
    m_MessagePlayer->play();
    ZU_CONNECT(popup, &QML::CommunicationNotification::chatNotificationAccepted, this,
        &WindowManagerChatHelper::chatNotificationAccepted);
    // Answered in the window (or over): the popup has nothing left to say.
    if (Vorn::Webcollab::WebcollabBase* share = session->getWebCollab()) {
        QPointer<QWidget> guarded(popup);
        // ConfirmingJoin means the share still waits for an answer, so a change to any other state
        // closes the popup. The popup is the context object, which drops the connection along with
        // it.
        connect(share, &Vorn::Webcollab::WebcollabBase::stateChanged, popup, [guarded, share] {
            if (guarded && share->getState() != Vorn::Webcollab::WebcollabBase::ConfirmingJoin)
                guarded->close();
        });
    }
    // Tied to the window's destruction rather than its appearance: a visible window does not yet
    // mean the share was answered.
    ZU_CONNECT(window, &QObject::destroyed, popup, &QWidget::close);
}

// The window is optional here. Without one, only the chat's closing is connected to close the
// popup.
void WindowManagerChatHelper::showGuestNotification(CommunicationSession* session, CommsPopupStack* notifications,
    QML::CommunicationsWindow* window, const Vorn::Contacts::ContactPtr& contact)
{
    if (!session || !notifications)
        return;
    auto* popup
        = qobject_cast<QML::CommunicationNotification*>(notifications->addCommsNotification(session, GuestPopup));
    if (!popup)
        return;
    popup->setGuestContact(contact);
    m_MessagePlayer->play();
    if (ChatInterface* chat = session->getChatInterface())
        ZU_CONNECT(chat, &ChatInterface::closed, popup, &QWidget::close);
    if (window)
        ZU_CONNECT(window, &QML::CommunicationsWindow::windowVisible, popup, &QWidget::close);
}

void WindowManagerChatHelper::chatNotificationAccepted()
{
    // Null when the slot is called directly or by another kind of sender; the call then does
    // nothing.
    auto* popup = qobject_cast<QML::CommunicationNotification*>(sender());
    CommunicationSession* session = popup ? popup->session() : nullptr;
    if (!session)
        return;
    // Accepted before the signal goes out, so receivers of chatAccepted find the session already
    // answered.
    session->acceptChat();
    emit chatAccepted(session);
}

// Rooms

void WindowManagerChatHelper::handleAuthFailError(const QString& roomJid, ChatError::ChatRoomJoinError error)
{
    switch (error) {
    case ChatError::PasswordRequired:
    case ChatError::WrongPassword: {
        // Both password errors share this prompt, and the code passed in tells it which one
        // occurred. Its answer reaches the controller through this object's signals.
        auto* prompt = new Utils::XmppPasswordDialog(roomJid, int(error), false);
        ZU_CONNECT(prompt, &Utils::XmppPasswordDialog::passwordEnterCanceled, this,
            &WindowManagerChatHelper::passwordEnterCanceled);
        ZU_CONNECT(
            prompt, &Utils::XmppPasswordDialog::passwordEntered, this, &WindowManagerChatHelper::passwordEntered);
        prompt->show();
        break;
    }
    case ChatError::MembersOnly:
        Dialogs::MessageWindow::showWarning(tr("Private Room"),
            tr("This private room is restricted to members only. Since you are not a member of this room, you are not "
               "able to join."),
            alwaysOnTop(), QDialogButtonBox::Ok);
        break;
    case ChatError::Banned:
        Dialogs::MessageWindow::showWarning(tr("Error joining room"),
            tr("You are banned from the room and cannot join"), alwaysOnTop(), QDialogButtonBox::Ok);
        break;
    // Other join errors show nothing here.
    default:
        break;
    }
}

void WindowManagerChatHelper::xmppRoomConfigReceived(
    const QString& roomJid, const Vorn::Controllers::RoomForm& configuration, Vorn::Controllers::XmppChat* chat)
{
    Vorn::MyRoom::Controller* myRoom = m_Session ? m_Session->myroomController() : nullptr;
    if (myRoom && myRoom->isMyRoomChat(roomJid)) {
        Dialogs::MessageWindow::showInformation(tr("Unable to Join"),
            tr("It seems the room you have selected has not been configured. We are sorry for the inconvenience."),
            alwaysOnTop(), 0, QDialogButtonBox::Ok, false);
        // The form can arrive without a chat, so there may be none to end.
        if (chat)
            chat->end();
        return;
    }
    // One dialog per room: a second form for the same room brings the open one forward and is
    // itself dropped, which keeps what the user has already entered.
    if (Dialogs::ConfigureRoom* open = configWindow(roomJid)) {
        open->raise();
        open->activateWindow();
        return;
    }
    using Vorn::Services::Xmpp::XmppJidValidator;
    // The type is judged from the part before the '@', so "team@rooms" is tested as "team".
    // Private group chats get no configuration dialog.
    if (XmppJidValidator::getRoomType(roomJid.section(QLatin1Char('@'), 0, 0)) == XmppJidValidator::PrivateGroupChat)
        return;
    // Only a chat in the Created state means a new room; a form without a chat is treated as
    // editing an existing one.
    const bool createMode = chat && chat->getXmppChatState() == Vorn::Controllers::XmppChat::Created;
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    auto* dialog = new Dialogs::ConfigureRoom(roomJid, configuration, createMode,
        config ? config->number(ConfigId::RoomHistoryLength) : 0, m_Contacts, nullptr);

    // Lets the open dialog follow the state of the XMPP connection; without that sub-session it
    // opens all the same.
    if (Vorn::Sessions::SubSession* xmpp
        = m_Session ? m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr)
        checkConnection(bool(connect(xmpp, &Vorn::Sessions::SubSession::stateChanged, dialog,
                            &Dialogs::ConfigureRoom::onXmppSessionStateChanged)),
            "___connect4_check___");
    checkConnection(bool(connect(dialog, &Dialogs::ConfigureRoom::roomConfigAccepted, this,
                        &WindowManagerChatHelper::roomConfigAccepted)),
        "___connect4_check___");
    checkConnection(bool(connect(dialog, &QObject::destroyed, this, &WindowManagerChatHelper::roomConfigDestroyed)),
        "___connect3_check___");
    if (createMode) {
        // Cancelling a creation leaves the new room.
        QPointer<Vorn::Controllers::XmppChat> created = chat;
        // createMode implies a chat, so it can be the context here. Accepting the dialog does not
        // come this way and leaves the chat open.
        ZU_CONNECT(dialog, &Dialogs::ConfigureRoom::roomConfigCanceled, chat, [created] {
            if (created)
                created->close();
        });
    } else if (Vorn::Controllers::XmppChatController* controller = xmppChat()) {
        // Only an existing room has members to fetch. The answer comes to onMemberListReceived,
        // which finds the dialog through the map, so it has to arrive after the insert below.
        controller->requestRoomMembers(roomJid);
        ZU_CONNECT(dialog, &Dialogs::ConfigureRoom::removeParticipants, controller,
            &Vorn::Controllers::XmppChatController::removeParticipantsFromChat);
    }
    m_ConfigWindows.insert(roomKey(roomJid), dialog);
    dialog->show();
}

// The configuration goes to the controller first; projectRoomCreated follows only for a new room,
// so its receivers run after the form was passed on.
void WindowManagerChatHelper::roomConfigAccepted(
    const QString& roomJid, const Vorn::Controllers::RoomForm& configuration, bool createMode)
{
    emit roomConfigured(roomJid, configuration);
    if (createMode)
        emit projectRoomCreated();
}

void WindowManagerChatHelper::roomConfigDestroyed(QObject* window)
{
    for (auto it = m_ConfigWindows.begin(); it != m_ConfigWindows.end(); ++it) {
        // Qt clears guarded pointers before it emits destroyed, so the entry normally shows up as
        // null rather than as this address. Each call removes one entry: two dialogs destroyed
        // make two calls and clear two entries. Returning at once matters, as erase invalidates
        // the iterator.
        if (it.value().isNull() || it.value().data() == window) {
            m_ConfigWindows.erase(it);
            return;
        }
    }
}

void WindowManagerChatHelper::onMemberListReceived(const QString& roomJid, const QStringList& members)
{
    if (Dialogs::ConfigureRoom* dialog = configWindow(roomJid)) {
        dialog->setMembers(members);
        return;
    }
    // Reached when the user closes the dialog before the requested list arrives; the list is then
    // dropped.
    ZU_LOG_WARNING << "Received member list for room without config window: " << roomJid;
}

void WindowManagerChatHelper::deleteRoom(const QString& roomJid, const QString& roomName)
{
    if (!m_XmppChat || roomJid.isEmpty())
        return;
    // With the confirmation setting off, the room is destroyed at once without a question.
    if (!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom)) {
        m_XmppChat->destroyRoom(roomJid);
        return;
    }
    // Not blocking: a session that ends while the question is open takes the connection along.
    auto* dialog = new Dialogs::DeleteRoomDialog(roomJid, roomName, nullptr);
    // The overload is named because QDialog has an accepted signal without arguments; this one
    // carries the room's identifier, which destroyRoom needs. A refusal comes back later through
    // roomDestructionFailed.
    connect(dialog, qOverload<const QString&>(&Dialogs::DeleteRoomDialog::accepted), m_XmppChat.data(),
        &Vorn::Controllers::XmppChatController::destroyRoom);
    dialog->showAndActivate();
}

void WindowManagerChatHelper::roomDestructionFailed()
{
    tieToHelper(Dialogs::MessageWindow::showCritical(tr("Error Deleting Room"),
        tr("You are not the owner of this room. Only the owner can delete the room."), alwaysOnTop(),
        QDialogButtonBox::Ok));
}

void WindowManagerChatHelper::roomConfigurationForbidden()
{
    tieToHelper(Dialogs::MessageWindow::showCritical(tr("Error Editing Room"),
        tr("You are not the owner of this room. Only the owner can edit the room."), alwaysOnTop(),
        QDialogButtonBox::Ok));
}

// Puts all the names into one box, one per line, instead of opening a box for each person.
void WindowManagerChatHelper::failedToAddContacts(const QStringList& contactNames)
{
    tieToHelper(Dialogs::MessageWindow::showCritical(tr("Error adding people"),
        tr("Unable to add the following people to the session because they have no IM address:\n%1")
            .arg(contactNames.join(QLatin1Char('\n'))),
        alwaysOnTop(), QDialogButtonBox::Ok));
}

} // namespace Utils
