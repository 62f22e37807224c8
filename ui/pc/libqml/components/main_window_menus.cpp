/*
 * Connects the shared menu actions and the menu handler to the main window, its panes and the
 * session's controllers. The constructor does the wiring once, in a fixed order: actions first,
 * then the chat room actions, then the handler that receives them, then the handler's signals.
 * Afterwards control runs from a triggered action or handler signal straight to its target; only
 * the always-on-top toggle is carried out here. Session, factory, menu actions and window manager
 * may each be null, and the connections or objects that depend on them are then left out or
 * replaced.
 */
#include "libqml/components/main_window_menus.h"

#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/chat_room_actions.h"
#include "Utils/menus/menu_handler.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/window_manager_chat_helper.h"
#include "libqml/components/main_window.h"
#include "libqml/components/main_window_panes.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/smileys.h"
#include "vorn/models/timeline.h"
#include "vorn/my_room/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QPointer>

namespace QML {

using Providers::MenuActionId;
using ConfigId = Vorn::Configuration::Id;

MainWindowMenus::MainWindowMenus(MainWindow* window, Vorn::Sessions::SessionManagerBase* session,
    Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
    Utils::CommunicationsWindowManager* windowManager, const MainWindowPanes& panes, bool alwaysOnTop)
    : QObject(window)
    , m_Window(window)
    , m_Factory(factory)
    , m_MenuActions(menuActions)
    , m_WindowManager(windowManager)
{
    // The always-on-top action is connected before m_Handler exists. That works because
    // toggleAlwaysOnTop() uses the handler only when the action is triggered, after construction.
    connectMenuActions(window, session);
    // This has to come before the handler is created, which takes m_ChatRoomActions as a
    // constructor argument.
    createChatRoomActions(window, session);
    m_Handler = new Utils::MenuHandler(session, m_Factory, m_MenuActions, session ? session->getConfig() : nullptr,
        panes.sources()->activeSources(), panes.sources()->contactSources(), m_ChatRoomActions, m_WindowManager,
        window);
    connectHandler(window, panes);
    // The check mark starts from the state the caller passed in; the window and the setting are
    // not touched.
    m_Handler->setMenuActionChecked(MenuActionId::AlwaysOnTop, alwaysOnTop);
}

// Flips the stored setting and brings window, factory and check mark into line: stored true gives
// false everywhere. MainWindow::alwaysOnTopTriggered() goes through the same steps, so the action
// must be connected to just one of them; with both, the second would undo the first. The factory
// has to be told as well, because the pane commands below ask it whether their dialogs stay on
// top.
void MainWindowMenus::toggleAlwaysOnTop()
{
    const bool onTop = !Vorn::readSetting(Vorn::SettingsCatalogue::AlwaysOnTop);
    m_Window->setAlwaysOnTop(onTop);
    if (m_Factory)
        m_Factory->setAlwaysOnTop(onTop);
    Vorn::writeSetting(Vorn::SettingsCatalogue::AlwaysOnTop, onTop);
    m_Handler->setMenuActionChecked(MenuActionId::AlwaysOnTop, onTop);
}

void MainWindowMenus::connectMenuActions(MainWindow* window, Vorn::Sessions::SessionManagerBase* session)
{
    if (!m_MenuActions)
        return;
    // The provider may lack an action, so each one is looked up and tested before it is connected.
    if (QAction* action = m_MenuActions->action(MenuActionId::AlwaysOnTop))
        ZU_CONNECT(action, &QAction::triggered, this, &MainWindowMenus::toggleAlwaysOnTop);
    if (QAction* action = m_MenuActions->action(MenuActionId::SortByFirstName))
        ZU_CONNECT(action, &QAction::triggered, window, &MainWindow::contactSortByFirstNameTriggered);
    if (QAction* action = m_MenuActions->action(MenuActionId::SortByLastName))
        ZU_CONNECT(action, &QAction::triggered, window, &MainWindow::contactSortByLastNameTriggered);
    if (QAction* action = m_MenuActions->action(MenuActionId::TestCall))
        ZU_CONNECT(action, &QAction::triggered, window, &MainWindow::testCallTriggered);
    // openCallSettings is overloaded, so QOverload<> picks the version without arguments.
    if (QAction* action = m_MenuActions->action(MenuActionId::CallSettings))
        ZU_CONNECT(action, &QAction::triggered, window, QOverload<>::of(&MainWindow::openCallSettings));
    if (QAction* action = m_MenuActions->action(MenuActionId::Queues))
        ZU_CONNECT(action, &QAction::triggered, window, &MainWindow::showCallCenterAgentDialog);
    Vorn::MyRoom::Controller* myRoom = session ? session->myroomController() : nullptr;
    // The guest link actions need both the My Room controller and a guest handler. A non-null
    // myRoom also proves that session is not null.
    if (myRoom && session->guestHandler()) {
        if (QAction* action = m_MenuActions->action(MenuActionId::CopyGuestJoinLink))
            ZU_CONNECT(action, &QAction::triggered, myRoom, &Vorn::MyRoom::Controller::copyInvitation);
        if (QAction* action = m_MenuActions->action(MenuActionId::ResetGuestJoinLink))
            ZU_CONNECT(action, &QAction::triggered, myRoom, &Vorn::MyRoom::Controller::resetInvitation);
    }
    // Everything after this return depends on XMPP chat and presence, so an action that should
    // work without it has to be connected above.
    if (!Vorn::Configuration::flag(session ? session->getConfig() : nullptr, ConfigId::XmppChatAndPresence))
        return;
    // triggered() passes the action's new check state on as the slot's checked argument.
    if (QAction* action = m_MenuActions->action(MenuActionId::ShowOfflineContacts))
        ZU_CONNECT(action, &QAction::triggered, window, &MainWindow::showOfflineContactsTriggered);
    QAction* photos = m_MenuActions->action(MenuActionId::ShowProfilePhotos);
    if (photos && m_Factory)
        ZU_CONNECT(photos, &QAction::triggered, m_Factory, &Providers::Factory::showProfilePhotosTriggered);
    if (QAction* action = m_MenuActions->action(MenuActionId::ShowStatus))
        ZU_CONNECT(action, &QAction::triggered, window, &MainWindow::showStatusTriggered);
}

void MainWindowMenus::createChatRoomActions(MainWindow* window, Vorn::Sessions::SessionManagerBase* session)
{
    // The rooms list, and so its menu, exists only with the session's XMPP chat controller.
    Vorn::Controllers::XmppChatController* chat = session ? session->getXmppChatController() : nullptr;
    // Past this point session cannot be null, since chat was obtained from it; the calls below
    // rely on that.
    if (!chat)
        return;
    // Asks before a room of the rooms list is deleted: the communications windows' chat helper, or
    // one of our own without them.
    m_ChatHelper = m_WindowManager ? m_WindowManager->getChatHelper() : nullptr;
    if (!m_ChatHelper) {
        // The helper made here gets no window manager and an empty smileys pointer, and is
        // initialised before the room actions receive it.
        m_ChatHelper = new Utils::WindowManagerChatHelper(nullptr, window);
        m_ChatHelper->Initialize(session->contactsManager(), session, m_Factory, Vorn::Models::SmileysPtr());
    }
    m_ChatRoomActions = new Utils::ChatRoomActions(session->getCommsSessionController(), chat, m_ChatHelper, window);
}

// Joins the handler to the window in both directions: the frame icon asks the handler for the
// application menu, and the handler's openMenu goes back to the window to be shown. Clearing
// missed items and unread voice mails bypasses the window and goes directly to the history pane's
// timeline.
void MainWindowMenus::connectHandler(MainWindow* window, const MainWindowPanes& panes)
{
    using Utils::MenuHandler;
    ZU_CONNECT(window, &Window::windowFrameIconClicked, m_Handler, &MenuHandler::openApplicationMenu);
    ZU_CONNECT(m_Handler, &MenuHandler::openMenu, window, &Window::openMenu);
    ZU_CONNECT(m_Handler, &MenuHandler::commActionTriggered, window, &MainWindow::commActionTriggered);
    // The request is passed on as the window's own signal of the same name, so listeners need to
    // know only the window.
    ZU_CONNECT(m_Handler, &MenuHandler::startMyRoom, window, [window] { emit window->startMyRoom(); });
    using Vorn::Models::Timeline;
    Timeline* history = panes.history()->timeline();
    ZU_CONNECT(m_Handler, &MenuHandler::clearMissedHistory, history, &Timeline::clearMissedHistory);
    ZU_CONNECT(m_Handler, &MenuHandler::clearMissedChats, history, &Timeline::clearMissedChatItems);
    ZU_CONNECT(m_Handler, &MenuHandler::clearMissedCalls, history, &Timeline::clearMissedCalls);
    ZU_CONNECT(m_Handler, &MenuHandler::clearUnreadVoiceMails, history, &Timeline::clearUnreadVoiceMails);
    connectPaneCommands(window, panes);
}

// Connects the handler's contact, room and voice mail signals to the panes. Lambdas supply the
// arguments the signals lack, such as the stay-on-top state, which is asked for when the signal
// arrives. The factory is held through a QPointer, so a null or already destroyed factory reads as
// false.
void MainWindowMenus::connectPaneCommands(MainWindow* window, const MainWindowPanes& panes)
{
    using Utils::MenuHandler;
    // New windows and message boxes stay on top as the factory says at the time.
    const auto onTop
        = [factory = QPointer<Providers::Factory>(m_Factory)] { return factory && factory->isAlwaysOnTop(); };
    using Panes::ContactsPane;
    ContactsPane* contacts = panes.contacts();
    ZU_CONNECT(m_Handler, &MenuHandler::addContactTriggered, contacts,
        [contacts, onTop] { contacts->addSelectedContacts(onTop()); });
    ZU_CONNECT(m_Handler, &MenuHandler::removeContactsTriggered, contacts,
        [contacts, onTop] { contacts->askToRemoveSelection(onTop()); });
    ZU_CONNECT(m_Handler, &MenuHandler::addGroupTriggered, contacts,
        [contacts, onTop] { contacts->showAddGroupDialog(onTop()); });
    // Adding to and removing from a group share one pane method; the flag tells them apart, true
    // for adding and false for removing.
    ZU_CONNECT(m_Handler, &MenuHandler::addContactsToGroup, contacts,
        [contacts](int groupId) { contacts->setSelectionInGroup(groupId, true); });
    ZU_CONNECT(m_Handler, &MenuHandler::removeContactsFromGroup, contacts,
        [contacts](int groupId) { contacts->setSelectionInGroup(groupId, false); });
    // Changing the photo needs the window as an argument, hence the lambda; clearing it needs
    // nothing and connects directly.
    ZU_CONNECT(m_Handler, &MenuHandler::changeAvatarTriggered, contacts,
        [contacts, window] { contacts->changeOwnPhoto(window); });
    ZU_CONNECT(m_Handler, &MenuHandler::clearAvatarTriggered, contacts, &ContactsPane::clearOwnPhoto);
    using Panes::RoomsPane;
    ZU_CONNECT(m_Handler, &MenuHandler::copyMyRoomInvitation, panes.rooms(), &RoomsPane::copyInvitation);
    ZU_CONNECT(m_Handler, &MenuHandler::emailMyRoomInvitation, panes.rooms(), &RoomsPane::sendInvitation);
    Panes::HistoryPane* voiceMail = panes.history();
    // Deletion works on the selection at the time of the signal, which carries no list of voice
    // mails.
    ZU_CONNECT(m_Handler, &MenuHandler::deleteVoiceMails, voiceMail,
        [voiceMail, onTop] { voiceMail->deleteSelectedVoiceMails(onTop()); });
}

} // namespace QML
