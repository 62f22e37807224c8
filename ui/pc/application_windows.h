#pragma once

#include "Utils/windowing/owned_window.h"

#include <QMap>
#include <QPointer>
#include <QTranslator>

class QAbstractItemModel;

namespace Dialogs {
class PreferencesWindow;
} // namespace Dialogs
namespace Preferences {
class Watcher;
} // namespace Preferences
namespace QML {
class About;
class ConnectorNotification;
class LoginWindow;
class SessionDebugWindow;
} // namespace QML
namespace Vorn {
namespace ApiProvider {
class Controller;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

// The application's tool windows, each made on first request and kept while it is open. None is a
// window of the session: they stay open across sign-out, and their scenes live on the shared QML
// engine, so they go before it.
class ApplicationWindows
{
public:
    ApplicationWindows();
    ~ApplicationWindows();

    // The About window, made when none is open, shown and raised.
    void showAbout(bool alwaysOnTop);
    // The one Preferences window, made on page tab when none is open (an open one keeps its page),
    // shown, activated and raised. Signing in at login closes it as if cancelled.
    void showPreferences(int tab, Preferences::Watcher* watcher, Vorn::Sessions::SessionManagerBase* session,
        const QMap<int, QPointer<QTranslator>>& translators, Vorn::ApiProvider::Controller* addins, bool alwaysOnTop,
        QML::LoginWindow* login);
    // Over the add-ins' waiting model, when none exists.
    void createConnectorNotification(Vorn::ApiProvider::Controller* addins);
    // The one session debug window, made and loaded when none exists, over the session's
    // sub-sessions, shown. Nothing without a session.
    void showSessionDebugWindow(Vorn::Sessions::SessionManagerBase* session);

    // Each while it is open, else null.
    QML::About* about() const;
    Dialogs::PreferencesWindow* preferences() const;
    QML::ConnectorNotification* connectorNotification() const;
    QML::SessionDebugWindow* sessionDebugWindow() const;

private:
    Utils::OwnedWindow<QML::About> m_AboutWindow;
    // Also its connector list lives on the QML engine.
    Utils::OwnedWindow<Dialogs::PreferencesWindow> m_PreferencesWindow;
    Utils::OwnedWindow<QML::ConnectorNotification> m_ConnectorNotification;
    // Outlives sessions (it empties when its session's model goes).
    Utils::OwnedWindow<QML::SessionDebugWindow> m_SessionDebugWindow;
};
