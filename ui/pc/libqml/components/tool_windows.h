#pragma once

#include "Utils/call_settings/call_settings_page.h"
#include "Utils/windowing/owned_window.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace Dialogs {
class CallCenterAgentDialog;
}
namespace Providers {
class Factory;
}
namespace Utils {
class CommunicationsWindowManager;
class MenuHandler;
} // namespace Utils
namespace Vorn {
class Client;
namespace Services {
class PresenceRulesHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

class BlfWindow;
class CallSettings;
class PresenceRulesWindow;
class XmppDebugConsole;

// The windows the main window opens for its session, at most one of each: call settings, the
// presence rules, the XMPP debug console, the call-centre agent dialog and the busy lamp. They
// are top-level windows without parent; each goes with this object at the latest.
class ToolWindows : public QObject
{
    Q_OBJECT

public:
    // mainWindow is the parent, and the window the busy lamp is placed beside.
    ToolWindows(Vorn::Sessions::SessionManagerBase* session, Vorn::Client* client, Providers::Factory* factory,
        Utils::CommunicationsWindowManager* windowManager, QWidget* mainWindow);
    ~ToolWindows() override;

    // The windows while they exist.
    CallSettings* callSettingsWindow() const;
    XmppDebugConsole* xmppDebugConsole() const;
    Dialogs::CallCenterAgentDialog* callCentreDialog() const;
    BlfWindow* blfWindow() const;

    // The call-settings window at that page: made once, kept while open, closed by itself when
    // the session signs out.
    void openCallSettings(Utils::CallSettingsPage page);
    // The account has presence rules: the availability menu offers "Configure", which opens them.
    void enablePresenceRules();
    // With chat, presence and presence rules configured: enablePresenceRules() once the session's
    // XMPP sub-session tells of the rules, also when it told before.
    void followPresenceRules();
    // Opens the presence rules window (one at a time), loading the rules when it was not shown.
    void showPresenceRules();
    // A console on the session's XMPP client (a new request reloads it), following the client of
    // each reconnection; it closes at sign-out. "No XMPP available." is logged when the session has none.
    void showXmppDebugConsole();
    // A new call-centre agent dialog in place of the one opened before; it shows itself once its
    // data has arrived.
    void showCallCentreDialog();
    // The busy lamp is ready: its window, once, when the configuration offers it; the menus of
    // its rows come from menus.
    void createBlfWindow(Utils::MenuHandler* menus);
    // The busy-lamp window beside the main window, with its settings applied; not when starting
    // minimised.
    void placeBlfWindow();
    // The busy-lamp list sorts by first name, else by last name.
    void sortBlfWindow(bool byFirstName);

private:
    bool alwaysOnTop() const;

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QPointer<Vorn::Client> m_Client;
    Providers::Factory* m_Factory;
    Utils::CommunicationsWindowManager* m_WindowManager;
    QWidget* m_MainWindow;
    Vorn::Services::PresenceRulesHandler* m_PresenceRulesHandler = nullptr; // a child
    QPointer<PresenceRulesWindow> m_PresenceRulesWindow;
    QPointer<CallSettings> m_CallSettingsWindow;
    QPointer<BlfWindow> m_BlfWindow;
    Utils::OwnedWindow<XmppDebugConsole> m_XmppConsole;
    Utils::OwnedWindow<Dialogs::CallCenterAgentDialog> m_CallCentreDialog;
};

} // namespace QML
