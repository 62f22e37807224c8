#pragma once

#include <QObject>

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class ChatRoomActions;
class CommunicationsWindowManager;
class MenuHandler;
class WindowManagerChatHelper;
} // namespace Utils
namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

class MainWindow;
class MainWindowPanes;

// The main window's menus: its menu handler (every pop-up menu of the window, and the chat-room
// actions of the rooms list where the session chats), wired to the window's commands and to the
// panes they act on; and the application menu's actions the window answers. The handler and the actions are
// the window's children, as its scene and its tests find them.
class MainWindowMenus : public QObject
{
    Q_OBJECT

public:
    // Any of the session's objects may be null; a menu then leaves out what needs them. The
    // "Always on Top" command shows alwaysOnTop checked.
    MainWindowMenus(MainWindow* window, Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory,
        Providers::MenuActionProvider* menuActions, Utils::CommunicationsWindowManager* windowManager,
        const MainWindowPanes& panes, bool alwaysOnTop);

    Utils::MenuHandler* handler() const { return m_Handler; }
    // "Always on Top": the window, and the windows made from now, stay on top or no longer do; the
    // choice is stored and shown checked in every menu that holds the command.
    void toggleAlwaysOnTop();

private:
    void connectMenuActions(MainWindow* window, Vorn::Sessions::SessionManagerBase* session);
    void createChatRoomActions(MainWindow* window, Vorn::Sessions::SessionManagerBase* session);
    void connectHandler(MainWindow* window, const MainWindowPanes& panes);
    // The commands of the menus that act on a pane's selection or data go to that pane.
    void connectPaneCommands(MainWindow* window, const MainWindowPanes& panes);

    MainWindow* m_Window;
    Providers::Factory* m_Factory;
    Providers::MenuActionProvider* m_MenuActions;
    Utils::CommunicationsWindowManager* m_WindowManager;
    Utils::WindowManagerChatHelper* m_ChatHelper = nullptr;
    Utils::ChatRoomActions* m_ChatRoomActions = nullptr;
    Utils::MenuHandler* m_Handler = nullptr;
};

} // namespace QML
