#pragma once

class QAction;
class QDir;
class Tray;

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Vorn {
class Client;
namespace ApiProvider {
class Controller;
}
namespace Databases {
class Comms;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

// The set-up steps that join a new session's objects to what lives for the whole run.
namespace SessionWiring {

// The run's menu actions take the session's configuration and its factory's providers.
void applyToMenuActions(
    Providers::MenuActionProvider& actions, Vorn::Sessions::SessionManagerBase* session, Providers::Factory* factory);
// "Call Settings..." (and the call-settings button's "Configure" entries, which follow it) is
// enabled while the session offers call settings.
void bindCallSettingsAction(Providers::Factory* factory, QAction* callSettings);
// Opens the user's "comms.db" for a session that keeps a local history and has a call engine, else
// closes it; the session's chats and file transfers keep their history there.
void openCommsDatabase(
    const Vorn::Sessions::SessionManagerBase& session, Vorn::Databases::Comms& database, const QDir& userDir);
// The availability menu joins the application menu and the tray; the session's location service
// and the presence helper tell each other of locations.
void connectPresence(Providers::Factory* factory, Vorn::Sessions::SessionManagerBase* session,
    Providers::MenuActionProvider& actions, Tray* tray, Vorn::Client& client);
// Where the session's configuration offers the add-ins interface, the add-ins the user accepted
// (the run's controller) may ask the session for calls, which go out as the user's.
void connectAddins(Vorn::Sessions::SessionManagerBase& session, Vorn::ApiProvider::Controller* controller);

} // namespace SessionWiring
