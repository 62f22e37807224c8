/*
 * Makes each tool window on demand and reuses it on later requests, so a second request finds the
 * first window instead of opening another. The show methods share one pattern: create the window
 * if its owning member is empty, then show it. Arguments that only serve to make a window have no
 * effect while one is open; the debug window's model differs, as it is set on every successful
 * call. The connector notification is only made here, not shown. The accessors lend plain pointers
 * to windows the members still own.
 */
#include "application_windows.h"

#include "Preferences/preferences_window.h"
#include "libqml/components/about.h"
#include "libqml/components/connector_notification.h"
#include "libqml/components/login_window.h"
#include "libqml/components/session_debug_window.h"
#include "vorn/api_provider/controller.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

ApplicationWindows::ApplicationWindows() = default;

// The members end after this, in the reverse of their declaration.
ApplicationWindows::~ApplicationWindows() = default;

void ApplicationWindows::showAbout(bool alwaysOnTop)
{
    if (!m_AboutWindow)
        m_AboutWindow.reset(new QML::About(alwaysOnTop));
    m_AboutWindow->show();
    // Lifts an About window that was already open but covered, which show() alone would not do.
    m_AboutWindow->raise();
}

void ApplicationWindows::showPreferences(int tab, Preferences::Watcher* watcher,
    Vorn::Sessions::SessionManagerBase* session, const QMap<int, QPointer<QTranslator>>& translators,
    Vorn::ApiProvider::Controller* addins, bool alwaysOnTop, QML::LoginWindow* login)
{
    if (!m_PreferencesWindow) {
        // Without addins the window is still made, with a null connector model.
        QAbstractItemModel* connectors
            = addins ? addins->getModel(Vorn::ApiProvider::Controller::AllConnectors) : nullptr;
        m_PreferencesWindow.reset(
            Dialogs::PreferencesWindow::create(watcher, session, translators, tab, connectors, alwaysOnTop, nullptr));
        // Signing in ends what the window was opened for: it closes as if cancelled. The login
        // window only ever emits the form with the service address.
        if (login) {
            // signin is overloaded, so QOverload has to name the form. Connecting at creation only
            // keeps repeated requests from stacking up connections.
            ZU_CONNECT(login,
                QOverload<const QString&, const QString&, const Vorn::Configuration::Config*, const QString&>::of(
                    &QML::LoginWindow::signin),
                m_PreferencesWindow.get(), &QWidget::close);
        }
    }
    // Brings back a minimized window too, where a plain show() would leave it minimized.
    m_PreferencesWindow->showNormal();
    m_PreferencesWindow->activateWindow();
    m_PreferencesWindow->raise();
}

void ApplicationWindows::createConnectorNotification(Vorn::ApiProvider::Controller* addins)
{
    if (!addins || m_ConnectorNotification)
        return;
    // When there is no model the member stays empty, so a later call can try again.
    if (QAbstractItemModel* waiting = addins->getModel(Vorn::ApiProvider::Controller::WaitingConnectors))
        m_ConnectorNotification.reset(new QML::ConnectorNotification(waiting));
}

void ApplicationWindows::showSessionDebugWindow(Vorn::Sessions::SessionManagerBase* session)
{
    if (!session) {
        ZU_LOG_ERROR << "Session not set!";
        return;
    }
    if (!m_SessionDebugWindow) {
        m_SessionDebugWindow.reset(new QML::SessionDebugWindow(nullptr));
        if (!m_SessionDebugWindow->loadQML(QString::fromLatin1(QML::SessionDebugWindow::SceneUrl))) {
            Zu::Core::Logging::preconditionFailed(
                "m_SessionDebugWindow->loadQML(\"qrc:/windows/SessionDebugWindow/SessionDebugWindow.qml\")", false,
                __FILE__, __LINE__, Q_FUNC_INFO);
            // A window without its scene is of no use; the next request tries again.
            m_SessionDebugWindow.reset();
            return;
        }
    }
    // Set on each call, not just at creation: a window left open from an earlier session then
    // shows the current session's sub-sessions.
    m_SessionDebugWindow->setModel(session->subSessionModel());
    m_SessionDebugWindow->show();
}

QML::About* ApplicationWindows::about() const
{
    return m_AboutWindow.get();
}

Dialogs::PreferencesWindow* ApplicationWindows::preferences() const
{
    return m_PreferencesWindow.get();
}

QML::ConnectorNotification* ApplicationWindows::connectorNotification() const
{
    return m_ConnectorNotification.get();
}

QML::SessionDebugWindow* ApplicationWindows::sessionDebugWindow() const
{
    return m_SessionDebugWindow.get();
}
