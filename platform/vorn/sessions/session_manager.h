#pragma once

#include "vorn/backend/connection.h"
#include "vorn/backend/directory/directory_search.h"
#include "vorn/backend/sessions/reconnect_backoff.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/sessions/service_credentials.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session_states.h"
#include "vorn/sessions/sub_session_switch.h"
#include "vorn/utils/credentials/user_credentials.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace Vorn {
namespace Contacts {
class ContactsEndpoint;
}
namespace Presence {
class PresenceEndpoint;
}
namespace Controllers {
class CallsEndpoint;
class XmppChatController;
class SessionParticipantsFeed;
} // namespace Controllers
namespace Backend {
class Service;
}
namespace Services {
class PromptsEndpoint;
}

namespace Sessions {

// The session as it runs against the service, created by the client for one sign-in.
//
// Signing in goes 1 DetectingProxy (there is never a proxy to find), 3 Connecting,
// 4 Authenticating, 5 LoadingConfiguration, 6 StartingSubSessions, 13 SignedIn, then opened().
// A refusal goes to 9 Failed with failed(state it failed in, error).
//
// A dropped connection goes 8 ConnectionLost, 10 Reconnecting (reconnectionStateChanged true),
// then tries again with a new connection after waits that grow (ReconnectBackoff: reconnectDelay,
// doubling up to reconnectDelayMax, each shortened at random by up to reconnectJitter of it);
// success is 13 SignedIn with reconnectionStateChanged(false) and reconnectingFinished(), and the
// next drop starts again from the first wait. Meanwhile the session, its chats and its rooms stay
// open. The session keeps the password only until the service accepts it; a reconnection signs in
// with the service's ticket instead. Only two refusals end it: the credentials (as the service's
// credentials change does) and the server's certificate (failed, CertificateNotTrusted); any other
// error is one more try. With reconnectAttempts of 0 or more the session gives up after that many
// failed tries with the last error (state 10); -1, the default, never gives up.
//
// Whenever the session ends - signed out, ended by the service, failed, also while reconnecting -
// the service is told to forget its ticket (Service::forgetTicket), and the session keeps neither.
//
// When the service ends it (forced logout, changed credentials) the session emits forceLogout()
// or ivqAuthorizationFailed(), and at the next turn of the event loop signs out by itself.
// Signing out goes 14 SigningOut, 0 SignedOut, then closed(); a sign-in still under way is
// abandoned the same way.
//
// The contacts manager, the history and the message-waiting count are made from the sign-in result
// when the service accepts the user, before opened(); the calls and chats under way (and the
// chats' file transfers) right after opened(), once those who show them listen. All follow the service's
// changes from then on (through the domains' endpoints) and are brought up to date after a
// reconnection. Requests go through the session's Requests::RequestChannel, over the connection signed in
// at the time. The credentials of the services beside the session's own (the addresses for calls
// and chat, the directory's and web collaboration's) are ServiceCredentials'.
//
// Sub-sessions (their states are SubSessionStates'): SIP, XMPP and IVQ, made when the service accepts
// the user; each is enabled when the account has that service, XMPP also only with the
// configuration's XMPP chat and presence flag. An enabled one goes Initialized, Connecting,
// Connected; a drop takes it to Reconnecting. The service may take one down on its own
// (Connection::subSessionChanged): it goes to Reconnecting while the others stay, and back to
// Connected when the service brings it up. Each takes the host the service names for it at every
// sign-in (SubSession::currentHost). A sub-session down at sign-in may sign in later
// (Connection::subSessionSignedIn): its part of the sign-in result is taken then, the busy lamp too.
//
// The user may stop and start (SubSessionSwitch) an enabled sub-session while the session is signed in and not
// reconnecting (SubSession::stop, start): stop, from Connecting, Connected or Reconnecting, goes
// Disconnecting and asks the service (StopSubSession); once it agrees the sub-session is None and
// stays so across reconnections, taking no part in them. Start, from None, Initialized or
// Reconnecting, goes Connecting, asks (StartSubSession) and is Connected once the service agrees.
// A refusal puts the sub-session back where it was, unless a drop, the service or the end of the
// session moved it on meanwhile. The rest of the session goes on: what uses a stopped sub-session
// sees it as not connected (as after the service took it down).
class SessionManager : public SessionManagerBase
{
    Q_OBJECT
public:
    struct Options
    {
        int reconnectDelay = 1000; // milliseconds before the first reconnection try
        int reconnectAttempts = -1; // failed tries before the session gives up; -1: never
        int reconnectDelayMax = 60000; // the longest wait between tries, in milliseconds
        double reconnectJitter = 0.25; // share of a wait taken off at random
        // Makes the search of the corporate directory the configuration names; without it, none.
        Vorn::Backend::DirectoryMaker corporateDirectory;
    };

    SessionManager(Vorn::Backend::Service* service, const Vorn::Utils::Credentials::UserCredentials& credentials,
        const Vorn::Configuration::Config* config, const QString& loginAddress,
        Vorn::Utils::Credentials::CredentialsManager* credentialsManager, const Options& options, QObject* parent);
    ~SessionManager() override;

    // Starts signing in from the event loop.
    void start();
    void signOut();

    // Between opened() and the end.
    bool isOpened() const { return m_Opened; }
    bool isSigningOut() const { return m_SigningOut; }
    bool isFinished() const { return m_Finished; }
    // The service's prompts (disclaimer, new version, connectivity test); made with the endpoints.
    Vorn::Services::PromptsEndpoint* promptsEndpoint() const { return m_PromptsEndpoint; }

    void stopSubSession(SubSession* subSession) override;
    void startSubSession(SubSession* subSession) override;

signals:
    // The service accepted the user; sent before the sub-sessions start.
    void authenticated(const QString& user);
    void opened();
    void failed(Vorn::Sessions::SessionManagerBase::State state, Vorn::Sessions::SessionManagerBase::Error error);
    void closed();

private:
    void connectToService();
    void onConnected();
    void onSignedIn(const Vorn::Backend::SignInResult& result);
    void onFailed(Vorn::Backend::RequestError::Code code);
    void onDropped();
    void scheduleReconnection();
    // Tells the service to forget the ticket; the session keeps no secret any more.
    void forgetSecrets();
    void onClosedByService(Vorn::Backend::Connection::CloseReason reason);
    void endByService();
    void createEndpoints();
    // The chats and file transfers (with the XMPP service).
    void createChatControllers(Vorn::Controllers::XmppChatController* rooms);
    // The call-settings controllers the account's services call for.
    void createCallSettingsControllers(const Vorn::Backend::SignInResult& result);
    void createDirectorySearches(const Vorn::Backend::SignInResult& result);
    // The My Room controller, and its guest handler when the room admits guests.
    void createMyRoom(const Vorn::Backend::SignInResult& result);
    // The busy lamp, when the account monitors colleagues' lines.
    void createBlfController(const Vorn::Backend::SignInResult& result);
    // The same after the session opened: a reconnection's or a late sub-session's sign-in carried the
    // busy lamp the first sign-in did not (busyLampAdded).
    void addBusyLamp(const Vorn::Backend::SignInResult& result);
    // What a sub-session that signed in late carries is taken as the sign-in would have given it: its
    // host, the user's own address on it (and in the credentials), history not yet known, the busy lamp.
    void onSubSessionSignedIn(int type, const Vorn::Backend::SignInResult& details);
    void attachEndpoints();
    void load(const Vorn::Backend::SignInResult& result);
    // The calls, chats and file transfers under way. At the first sign-in only after opened():
    // those who show a call or a chat listen by then, and meet those of the sign-in as any new one.
    void loadCommunications(const Vorn::Backend::SignInResult& result);
    void failWith(Error error);
    void finish();
    void disposeConnection();

    QPointer<Vorn::Backend::Service> m_Service;
    QString m_User;
    // Until the service accepts the user; the ticket it answers with signs in the reconnections.
    QString m_Password;
    std::unique_ptr<ServiceCredentials> m_ServiceCredentials;
    QString m_Ticket;
    QString m_LoginAddress;
    Options m_Options;
    QPointer<Vorn::Backend::Connection> m_Connection;
    Requests::RequestChannel* m_Requests = nullptr;
    std::unique_ptr<SubSessionSwitch> m_SubSessionSwitch; // the user's stop and start
    Vorn::Contacts::ContactsEndpoint* m_ContactsEndpoint = nullptr;
    Vorn::Presence::PresenceEndpoint* m_PresenceEndpoint = nullptr;
    Vorn::Controllers::CallsEndpoint* m_CallsEndpoint = nullptr;
    Vorn::Services::PromptsEndpoint* m_PromptsEndpoint = nullptr;
    Vorn::Controllers::SessionParticipantsFeed* m_ParticipantsFeed = nullptr;
    QStringList m_SignedInServices; // what the first sign-in offered
    bool m_FileTransfer = true; // the first sign-in's service carries files
    QTimer m_ReconnectTimer;
    ReconnectBackoff m_Backoff;
    SubSessionStates m_SubSessionStates; // as the sign-ins and the service move them
    int m_ReconnectTries = 0;
    bool m_Opened = false;
    bool m_SigningOut = false;
    bool m_Finished = false;
};

} // namespace Sessions
} // namespace Vorn
