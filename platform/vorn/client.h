#pragma once

#include "vorn/backend/service.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/utils/credentials/user_credentials.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QDir;
class QUrl;

namespace Zu {
namespace Crypto {
class Blowfish;
}
} // namespace Zu

namespace Vorn {

class ConfigContainer;
class CredentialsStore;
class SecretStore;
namespace Configuration {
class Config;
}
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils

// The platform client: created once by the application, initialised before anything else. It
// runs one session at a time against the service (see Sessions::SessionManager for the states).
//
// What it reports, always from the event loop:
// - sessionStateChange for every state of the current session;
// - sessionOpened when the session is signed in;
// - sessionError(session, state it failed in, error) when signing in fails or a signed-in
//   session ends by an error; a session that had opened then also gets sessionClosed, one that
//   never opened gets nothing more;
// - sessionClosed when an opened session has signed out, by the user or by the service (after
//   the session's forceLogout() or ivqAuthorizationFailed());
// - quit() after the exit action (or maybeQuit()), once the session, if any, has signed out.
//
// The sign-out action signs the current session out; a sign-in under way is abandoned. The exit action does the same
// and then quits; without a session quit() follows at once, after the action's other receivers have run.
//
// Signal parameter types are written out in full: the application connects with SIGNAL(), which
// matches the names as moc records them.
class Client : public QObject
{
    Q_OBJECT
public:
    Client(QAction* signOutAction, QAction* exitAction, const QString& applicationDirectory, QObject* parent = nullptr);
    ~Client() override;

    // False, with the client left as it was, when the container is null or the credentials store
    // cannot be opened or created at credentialsFilePath (see CredentialsStore::open). The
    // container is not owned. Passwords go to the OS secret store and nowhere else. The cipher's
    // key is the same in every installation, so no password is ever enciphered with it. A later
    // call replaces both.
    bool Initialize(
        Vorn::ConfigContainer* container, const QString& credentialsFilePath, const Zu::Crypto::Blowfish& cipher);
    // The same with another secret store than the OS one (tests).
    bool Initialize(
        Vorn::ConfigContainer* container, const QString& credentialsFilePath, std::unique_ptr<SecretStore> secretStore);

    // The container's current configuration; null before Initialize or without one.
    Vorn::Configuration::Config* getConfig() const;
    Vorn::ConfigContainer* getConfigContainer() const;
    // For the whole life of the client; reads the credentials file once Initialize succeeded.
    Vorn::Utils::Credentials::CredentialsManager* getCredentialsManager() const { return m_CredentialsManager; }
    // The credentials of the sign-in under way or of the signed-in user; empty otherwise.
    Vorn::Utils::Credentials::UserCredentials getUserCredentials() const;
    // From signin until the session has ended (null again while sessionClosed and sessionError
    // are delivered); null otherwise.
    Vorn::Sessions::SessionManagerBase* getCurrentSession() const { return m_Session; }
    // The media engine's speaker output, for the whole run; every session uses it.
    Vorn::MediaEngine::AudioHandler* audioHandler() const { return m_AudioHandler; }
    // Whether the current session's XMPP sub-session is connected (xmppConnectStateChanged).
    bool isXmppConnected() const { return m_XmppConnected; }

    // The service sessions talk to; not owned. Without one, the first sign-in makes the default
    // service (setDefaultService).
    void setService(Vorn::Backend::Service* service);
    Vorn::Backend::Service* getService() const { return m_Service; }
    // Makes the service of sign-ins that no other service takes, given the installation directory,
    // as the client's child; the application's is the demo's simulated service.
    using ServiceMaker = std::function<Vorn::Backend::Service*(const QString& applicationDirectory, QObject* parent)>;
    void setDefaultService(ServiceMaker maker) { m_DefaultServiceMaker = std::move(maker); }
    // Sign-ins to a login address of that URL scheme go to service (not owned), whatever
    // setService says; the service keeps its connection times in the user's own settings. A login
    // address of two such addresses ("xmpp://host sip://registrar") signs in to both services at
    // once (Backend::PairedService).
    void setSchemeService(const QString& scheme, Vorn::Backend::Service* service);
    // Makes the corporate directory's search for sessions started from now on whose options name no
    // maker of their own (the application's is the LDAP back end's).
    void setCorporateDirectory(Vorn::Backend::DirectoryMaker maker) { m_CorporateDirectory = std::move(maker); }
    // For sessions started from now on.
    void setSessionOptions(const Vorn::Sessions::SessionManager::Options& options) { m_SessionOptions = options; }

public slots:
    // Signs in with the login type's data of credentials (Credentials::IVQ). With
    // storeCredentials the credentials manager saves its records once the service has accepted
    // the user (the secret store answers in the background, the session does not wait for it) and
    // drops its unsaved changes when signing in fails. Ignored while a session runs.
    void signin(const Vorn::Utils::Credentials::UserCredentials& credentials, const Vorn::Configuration::Config* config,
        const QString& loginAddress, bool storeCredentials);
    void signout();
    // The login window closed: quit unless a session is signed in (and not signing out); a
    // sign-in under way is abandoned first.
    void maybeQuit();

signals:
    void sessionStateChange(
        Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state);
    // The current session begins signing out, whoever ended it; just before its state 14.
    void startingLogout();
    // The XMPP sub-session of the current session connected or lost its connection.
    void xmppConnectStateChanged(bool connected);
    void sessionOpened(Vorn::Sessions::SessionManagerBase& session);
    void sessionClosed(Vorn::Sessions::SessionManagerBase& session);
    void sessionError(Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state,
        Vorn::Sessions::SessionManagerBase::Error error);
    void quit();
    void newVersionFound(bool mandatory, const QUrl& url);
    // Asks the application for the user's settings directory, handed back in dir.
    void ensureUserSettingsDirExists(QDir& dir, const QString& user);
    // The answer goes to caller's slot named callback, with the user name and the password.
    void requestProxyCredentials(bool error, const QString& username, const QString& password, bool isSecured,
        QObject* caller, const QString& callback);
    void showDisclaimerDialog();

    // Relayed from the application.
    void disclaimerAccepted();
    void disclaimerRejected();
    void advancedLoggingEnabled(bool enabled);
    void clearLogs();

private:
    void onExitTriggered();
    void onAuthenticated(const QString& user);
    void onSessionOpened();
    // The session's prompts reach the application through the client's signals, and its
    // disclaimer answer goes back to the session.
    void connectPrompts();
    void onSessionFailed(
        Vorn::Sessions::SessionManagerBase::State state, Vorn::Sessions::SessionManagerBase::Error error);
    void onSessionClosed();
    void onSubSessionStateChanged(
        const Vorn::Sessions::SubSession* subSession, Vorn::Sessions::SubSession::State state);
    Vorn::Sessions::SessionManager* endSession();
    void quitIfRequested();
    void requestQuit();
    Vorn::Backend::Service* service(const QString& loginAddress);

    QPointer<QAction> m_SignOutAction;
    QPointer<QAction> m_ExitAction;
    QString m_ApplicationDirectory;
    QPointer<Vorn::ConfigContainer> m_ConfigContainer;
    std::unique_ptr<SecretStore> m_SecretStore;
    std::unique_ptr<CredentialsStore> m_CredentialsStore;
    Vorn::Utils::Credentials::CredentialsManager* m_CredentialsManager = nullptr;
    QPointer<Vorn::Backend::Service> m_Service;
    ServiceMaker m_DefaultServiceMaker;
    QHash<QString, QPointer<Vorn::Backend::Service>> m_SchemeServices;
    // Services of two schemes under one sign-in ("xmpp+sip"), made of the scheme services above.
    QHash<QString, QPointer<Vorn::Backend::Service>> m_PairedServices;
    Vorn::Sessions::SessionManager::Options m_SessionOptions;
    Vorn::Backend::DirectoryMaker m_CorporateDirectory;
    QPointer<Vorn::Sessions::SessionManager> m_Session;
    bool m_StoreCredentials = false;
    bool m_QuitRequested = false;
    bool m_XmppConnected = false;
    Vorn::MediaEngine::AudioHandler* m_AudioHandler; // a child
};

} // namespace Vorn
