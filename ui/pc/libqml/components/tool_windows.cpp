/*
 * Opens the main window's secondary windows on demand and holds at most one of each kind. They are
 * created without a parent widget, so their lifetime is managed here and not by the widget tree.
 * Presence rules need an order of calls: followPresenceRules waits for the XMPP sub-session to
 * offer them, enablePresenceRules then makes the handler, and until that exists showPresenceRules
 * does nothing. The busy-lamp window is likewise made by createBlfWindow before it can be placed
 * or sorted.
 */
#include "libqml/components/tool_windows.h"

#include "Providers/factory.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/components/blf_window.h"
#include "libqml/components/call_center_agent_dialog.h"
#include "libqml/components/call_settings.h"
#include "libqml/components/presence_rules_window.h"
#include "libqml/components/xmpp_debug_console.h"
#include "vorn/backend/console_stream.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/services/presence_rules_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QWidget>

namespace QML {

ToolWindows::ToolWindows(Vorn::Sessions::SessionManagerBase* session, Vorn::Client* client, Providers::Factory* factory,
    Utils::CommunicationsWindowManager* windowManager, QWidget* mainWindow)
    : QObject(mainWindow)
    , m_Session(session)
    , m_Client(client)
    , m_Factory(factory)
    , m_WindowManager(windowManager)
    , m_MainWindow(mainWindow)
{
}

ToolWindows::~ToolWindows()
{
    // These three have no parent that would delete them. Deleting one that was never opened is a
    // delete of null, which does nothing.
    delete m_BlfWindow;
    delete m_PresenceRulesWindow;
    delete m_CallSettingsWindow;
}

bool ToolWindows::alwaysOnTop() const
{
    return m_Factory && m_Factory->isAlwaysOnTop();
}

CallSettings* ToolWindows::callSettingsWindow() const
{
    return m_CallSettingsWindow.data();
}

XmppDebugConsole* ToolWindows::xmppDebugConsole() const
{
    return m_XmppConsole.get();
}

Dialogs::CallCenterAgentDialog* ToolWindows::callCentreDialog() const
{
    return m_CallCentreDialog.get();
}

BlfWindow* ToolWindows::blfWindow() const
{
    return m_BlfWindow.data();
}

void ToolWindows::openCallSettings(Utils::CallSettingsPage page)
{
    // The window is kept between calls, so a later call only brings it forward and turns to the
    // page asked for. The always-on-top choice is therefore read at creation and not on each
    // opening.
    if (!m_CallSettingsWindow) {
        m_CallSettingsWindow = new CallSettings(m_Session, alwaysOnTop(), nullptr);
        if (Utils::WindowManager* registry = Utils::WindowManager::instance())
            registry->registerWindow(m_CallSettingsWindow);
    }
    m_CallSettingsWindow->showAndActivate();
    m_CallSettingsWindow->showTab(page);
}

void ToolWindows::followPresenceRules()
{
    using Vorn::Sessions::SubSession;
    SubSession* xmpp = m_Session ? m_Session->getSubSession(SubSession::XMPP) : nullptr;
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    // Both flags must be on. Otherwise nothing is connected, so no handler is made and the
    // configure action is never added.
    if (!xmpp || !Vorn::Configuration::flag(config, Vorn::Configuration::Id::XmppChatAndPresence)
        || !Vorn::Configuration::flag(config, Vorn::Configuration::Id::PresenceRules))
        return;
    ZU_CONNECT(xmpp, &SubSession::presenceRulesEnabled, this, &ToolWindows::enablePresenceRules);
    // The rules may have become available before the connection above was made, and that signal
    // will not come again for this object. The queued call makes up for it from the event loop,
    // after the caller has finished.
    if (xmpp->hasPresenceRules())
        QMetaObject::invokeMethod(this, &ToolWindows::enablePresenceRules, Qt::QueuedConnection);
}

void ToolWindows::enablePresenceRules()
{
    // The signal and the queued call from followPresenceRules can both arrive. Only the first gets
    // past this test, so the handler, the configure action and their connections are made once.
    if (m_PresenceRulesHandler || !m_Session)
        return;
    m_PresenceRulesHandler = new Vorn::Services::PresenceRulesHandler(m_Session.data(), this);
    if (m_Client)
        ZU_CONNECT(m_Client, &Vorn::Client::xmppConnectStateChanged, m_PresenceRulesHandler,
            &Vorn::Services::PresenceRulesHandler::xmppConnectedChanged);
    if (Utils::PresenceHelper* helper = m_Factory ? m_Factory->presenceHelper() : nullptr) {
        helper->addConfigureAction();
        ZU_CONNECT(helper, &Utils::PresenceHelper::configureActionTriggered, this, &ToolWindows::showPresenceRules);
    }
}

void ToolWindows::showPresenceRules()
{
    if (!m_PresenceRulesHandler)
        return;
    if (!m_PresenceRulesWindow) {
        m_PresenceRulesWindow = new PresenceRulesWindow(m_PresenceRulesHandler, m_Factory, nullptr);
        Utils::WindowManager::instance()->registerWindow(m_PresenceRulesWindow);
    }
    // A hidden window has the rules requested again each time it is opened; asking for one that is
    // already visible only brings it forward.
    if (!m_PresenceRulesWindow->isVisible())
        m_PresenceRulesHandler->requestPresenceRules();
    m_PresenceRulesWindow->showAndActivate();
}

void ToolWindows::showXmppDebugConsole()
{
    Vorn::Sessions::SubSession* xmpp = m_Session ? m_Session->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    Vorn::Backend::ConsoleStream* stream = xmpp ? xmpp->consoleStream() : nullptr;
    // Tested before the console is touched, so without a stream none is created and an existing
    // one is left as it was.
    if (!stream) {
        ZU_LOG_ERROR << "No XMPP available.";
        return;
    }
    if (!m_XmppConsole) {
        m_XmppConsole.reset(new XmppDebugConsole(stream, nullptr));
        // Each reconnection makes a new stream; the console goes with it from its sign-in on.
        ZU_CONNECT(xmpp, &Vorn::Sessions::SubSession::consoleStreamChanged, m_XmppConsole.get(),
            &XmppDebugConsole::followStream);
    }
    // A console kept from an earlier call is given the current stream here before it is shown; a
    // new one gets the stream it was built with.
    m_XmppConsole->followStream(stream);
    m_XmppConsole->connectAndShow();
    if (m_Client) {
        // Once, however often the console is asked for.
        disconnect(m_Client, &Vorn::Client::startingLogout, m_XmppConsole.get(), &XmppDebugConsole::closeOnSignOut);
        ZU_CONNECT(m_Client, &Vorn::Client::startingLogout, m_XmppConsole.get(), &XmppDebugConsole::closeOnSignOut);
    }
}

void ToolWindows::showCallCentreDialog()
{
    // Each call builds a new dialog and drops the previous one, so the session and the
    // always-on-top choice are read anew every time.
    m_CallCentreDialog.reset(new Dialogs::CallCenterAgentDialog(m_Session, alwaysOnTop(), nullptr));
    m_CallCentreDialog->initWidget();
}

void ToolWindows::createBlfWindow(Utils::MenuHandler* menus)
{
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    // An existing window is kept as it is, so repeated calls neither build a second one nor move
    // the first.
    if (m_BlfWindow || !Vorn::Configuration::flag(config, Vorn::Configuration::Id::TeamTelephony) || !m_Session)
        return;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts = m_Session->contactsManager();
    // Nothing is stored in this case, so a later call can still create the window once the
    // contacts exist.
    if (!contacts)
        return;
    // The on-top setting and the transfer flag are read once here and passed in as values.
    m_BlfWindow = new BlfWindow(contacts->getModel(Vorn::Contacts::Contacts::BusyLampContacts), m_Session, menus,
        m_Factory, m_WindowManager, Vorn::readSetting(Vorn::SettingsCatalogue::TeamTelephonyAlwaysOnTop),
        Vorn::Configuration::flag(config, Vorn::Configuration::Id::CallTransfer), nullptr);
    placeBlfWindow();
}

void ToolWindows::placeBlfWindow()
{
    const Vorn::Configuration::Config* config = m_Session ? m_Session->getConfig() : nullptr;
    // With StartMinimised set, the window exists but is neither placed nor given its settings
    // here.
    if (!m_BlfWindow || Vorn::Configuration::flag(config, Vorn::Configuration::Id::StartMinimised))
        return;
    // The frame includes the title bar and borders, so the neighbour is placed against the main
    // window's outer edge. In a QRect the right edge is left + width - 1: a frame at 100 that is
    // 400 wide passes 100 and 499.
    const QRect frame = m_MainWindow->frameGeometry();
    m_BlfWindow->placeBeside(frame.left(), frame.top(), frame.right());
    m_BlfWindow->applySettings();
}

void ToolWindows::sortBlfWindow(bool byFirstName)
{
    // First name maps to sort field 0, the alternative to 1. Without a window the choice is
    // dropped, not kept for a later one.
    if (m_BlfWindow)
        m_BlfWindow->changePrimarySortField(byFirstName ? 0 : 1);
}

} // namespace QML
