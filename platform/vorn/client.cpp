/*
 * Runs the application's sign-ins one session at a time and relays what the session reports as the
 * client's own signals. A sign-in picks a service by the scheme of the login address, creates a
 * session and starts it; the session's signals then lead to the handlers here. Failure and closing
 * both go through endSession(), which frees the client for a new sign-in before the outcome is
 * announced. A wish to quit is kept in a flag while a session still has to sign out and is
 * honoured once it has ended.
 */
#include "vorn/client.h"

#include "vorn/backend/paired_service.h"
#include "vorn/backend/service.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_container.h"
#include "vorn/credentials_store.h"
#include "vorn/keychain_secret_store.h"
#include "vorn/services/prompts_endpoint.h"
#include "vorn/settings/user_connection_times.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"
#include "zu/crypto/blowfish.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace Vorn {

using Sessions::SessionManager;
using Sessions::SessionManagerBase;
using Sessions::SubSession;

namespace {

// Types that travel in queued connections of the client's signals.
void registerMetaTypes()
{
    // The names are spelled as in the signals' signatures, because a queued connection made with
    // SIGNAL() looks up its argument types by name.
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase*>("Vorn::Sessions::SessionManagerBase*");
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase::State>("Vorn::Sessions::SessionManagerBase::State");
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase::Error>("Vorn::Sessions::SessionManagerBase::Error");
    qRegisterMetaType<const Vorn::Configuration::Config*>("const Vorn::Configuration::Config*");
}

// The user name becomes one directory below the data directory: it must stay one.
QString userDirectoryName(const QString& user)
{
    // Path separators are encoded, so "a/b" becomes "a%2Fb". Dots are kept, which leaves the names
    // "." and ".." (and an empty one) to handle apart: ".." becomes "_%2E%2E" and an empty user
    // "_".
    QString name = QString::fromLatin1(QUrl::toPercentEncoding(user, "@.+"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QString::fromLatin1(QUrl::toPercentEncoding(user, "@+", ".")).prepend(QLatin1Char('_'));
    return name;
}

} // namespace

Client::Client(QAction* signOutAction, QAction* exitAction, const QString& applicationDirectory, QObject* parent)
    : QObject(parent)
    , m_SignOutAction(signOutAction)
    , m_ExitAction(exitAction)
    , m_ApplicationDirectory(applicationDirectory)
    , m_CredentialsManager(new Utils::Credentials::CredentialsManager(this))
    , m_AudioHandler(new MediaEngine::AudioHandler(this))
{
    registerMetaTypes();
    if (signOutAction)
        ZU_CONNECT(signOutAction, &QAction::triggered, this, &Client::signout);
    if (exitAction)
        ZU_CONNECT(exitAction, &QAction::triggered, this, &Client::onExitTriggered);
}

Client::~Client()
{
    // Sessions refer to the manager and the service: they go first.
    delete m_Session;
    // The manager is a child object and is deleted only after the members, the credentials store
    // among them, so it must let go of the store here.
    m_CredentialsManager->setStore(nullptr);
}

bool Client::Initialize(
    Vorn::ConfigContainer* container, const QString& credentialsFilePath, const Zu::Crypto::Blowfish& cipher)
{
    Q_UNUSED(cipher)
    return Initialize(
        container, credentialsFilePath, std::make_unique<KeychainSecretStore>(QCoreApplication::applicationName()));
}

bool Client::Initialize(
    Vorn::ConfigContainer* container, const QString& credentialsFilePath, std::unique_ptr<SecretStore> secretStore)
{
    if (!container || !secretStore) {
        ZU_LOG_ERROR << "Client: no configuration container or secret store";
        return false;
    }
    // Built and opened in a local first: a failure returns before any member has changed, and an
    // earlier initialisation stays in force.
    auto credentialsStore = std::make_unique<CredentialsStore>(credentialsFilePath, *secretStore);
    if (!credentialsStore->open()) {
        ZU_LOG_ERROR << "Client: cannot open the credentials file " << credentialsFilePath;
        return false;
    }
    m_ConfigContainer = container;
    // The manager has to point to the new store before the next assignment destroys the old one.
    m_CredentialsManager->setStore(credentialsStore.get());
    // The old store refers to the old secret store: it goes first.
    m_CredentialsStore = std::move(credentialsStore);
    // Moving the pointer does not move the object, so the new store's reference to its secret
    // store stays good.
    m_SecretStore = std::move(secretStore);
    return true;
}

Vorn::Configuration::Config* Client::getConfig() const
{
    return m_ConfigContainer ? m_ConfigContainer->currentConfig() : nullptr;
}

Vorn::ConfigContainer* Client::getConfigContainer() const
{
    return m_ConfigContainer;
}

Vorn::Utils::Credentials::UserCredentials Client::getUserCredentials() const
{
    return m_CredentialsManager->getCurrentUserCredentials();
}

void Client::setService(Vorn::Backend::Service* service)
{
    m_Service = service;
}

void Client::setSchemeService(const QString& scheme, Vorn::Backend::Service* service)
{
    // Keys are lower case, as service() looks them up. A null service makes the scheme fall
    // through to the default choice there.
    m_SchemeServices.insert(scheme.toLower(), service);
    // Pairs are made again of the services now in place; a session under way keeps its own.
    m_PairedServices.clear();
    if (service)
        service->setConnectionTimes(std::make_unique<UserConnectionTimes>());
}

Vorn::Backend::Service* Client::service(const QString& loginAddress)
{
    // Two addresses: one sign-in to the chat service and the calls service together.
    const Backend::PairedService::Addresses paired = Backend::PairedService::split(loginAddress);
    if (!paired.chat.isEmpty()) {
        const QString chatScheme = QUrl(paired.chat).scheme().toLower();
        const QString callsScheme = QUrl(paired.calls).scheme().toLower();
        Backend::Service* chat = m_SchemeServices.value(chatScheme);
        Backend::Service* calls = m_SchemeServices.value(callsScheme);
        // Without a service for both schemes the address is treated below like a single one.
        if (chat && calls) {
            // The pair is kept under its two schemes, so later sign-ins with the same schemes
            // share it until setSchemeService() empties the table.
            QPointer<Backend::Service>& both = m_PairedServices[chatScheme + QLatin1Char('+') + callsScheme];
            if (!both)
                both = new Backend::PairedService(chat, calls, this);
            return both;
        }
    }
    const QString scheme = QUrl(loginAddress.trimmed()).scheme().toLower();
    if (Backend::Service* chosen = m_SchemeServices.value(scheme))
        return chosen;
    // The maker runs only while no service is set; what it makes is kept in m_Service, so the next
    // sign-in finds it there.
    if (!m_Service && m_DefaultServiceMaker)
        m_Service = m_DefaultServiceMaker(m_ApplicationDirectory, this);
    return m_Service;
}

void Client::signin(const Vorn::Utils::Credentials::UserCredentials& credentials,
    const Vorn::Configuration::Config* config, const QString& loginAddress, bool storeCredentials)
{
    if (m_Session) {
        ZU_LOG_WARNING << "Sign-in ignored: a session is running";
        return;
    }
    // A receiver of sessionClosed or sessionError may sign in again at once; clearing the flag
    // lets that sign-in override a quit that was still waiting.
    m_QuitRequested = false;
    m_StoreCredentials = storeCredentials;
    m_CredentialsManager->setCurrentCredentials(credentials);
    SessionManager::Options options = m_SessionOptions;
    if (!options.corporateDirectory)
        options.corporateDirectory = m_CorporateDirectory;
    m_Session = new SessionManager(
        service(loginAddress), credentials, config, loginAddress, m_CredentialsManager, options, this);
    m_Session->setAudioHandler(m_AudioHandler);
    ZU_CONNECT(m_Session.data(), &SessionManagerBase::stateChange, this,
        [this](SessionManagerBase* session, SessionManagerBase::State state) {
            if (state == SessionManagerBase::SigningOut)
                emit startingLogout();
            emit sessionStateChange(session, state);
        });
    ZU_CONNECT(m_Session.data(), &SessionManager::authenticated, this, &Client::onAuthenticated);
    ZU_CONNECT(m_Session.data(), &SessionManager::opened, this, &Client::onSessionOpened);
    ZU_CONNECT(m_Session.data(), &SessionManager::failed, this, &Client::onSessionFailed);
    ZU_CONNECT(m_Session.data(), &SessionManager::closed, this, &Client::onSessionClosed);
    ZU_CONNECT(m_Session.data(), &SessionManagerBase::subSessionStateChanged, this,
        [this](SessionManagerBase*, const SubSession* subSession, SubSession::State state) {
            onSubSessionStateChanged(subSession, state);
        });
    // Started last, so that no state or failure reported during the start is missed by the
    // connections above.
    m_Session->start();
}

void Client::onAuthenticated(const QString& user)
{
    // The application answers with the user's directory; it is created here.
    QDir dir;
    // The receiver fills dir by reference, so it must be connected directly. A dir still at "."
    // means that nobody gave a directory, and none is created.
    emit ensureUserSettingsDirExists(dir, userDirectoryName(user));
    if (dir.path() != QLatin1String(".") && !QDir().mkpath(dir.absolutePath()))
        ZU_LOG_WARNING << "Cannot create the user directory " << dir.absolutePath();
}

void Client::onSessionOpened()
{
    // The secret store's answers only reach the manager: the session may be gone by then.
    if (m_StoreCredentials && !m_CredentialsManager->save())
        ZU_LOG_WARNING << "The credentials could not be stored";
    connectPrompts();
    emit sessionOpened(*m_Session);
}

void Client::connectPrompts()
{
    Services::PromptsEndpoint* prompts = m_Session->promptsEndpoint();
    if (!prompts)
        return;
    ZU_CONNECT(prompts, &Services::PromptsEndpoint::newVersionFound, this, &Client::newVersionFound);
    ZU_CONNECT(prompts, &Services::PromptsEndpoint::showDisclaimerDialog, this, &Client::showDisclaimerDialog);
    ZU_CONNECT(prompts, &Services::PromptsEndpoint::requestProxyCredentials, this, &Client::requestProxyCredentials);
    ZU_CONNECT(this, &Client::disclaimerAccepted, prompts, &Services::PromptsEndpoint::acceptDisclaimer);
    ZU_CONNECT(this, &Client::disclaimerRejected, prompts, &Services::PromptsEndpoint::rejectDisclaimer);
}

void Client::onSessionFailed(SessionManagerBase::State state, SessionManagerBase::Error error)
{
    // Read before endSession(), which sets m_Session to null.
    const bool opened = m_Session->isOpened();
    // Only a sign-in that never opened drops the unsaved credentials; an error later in the
    // session leaves them alone.
    if (!opened && m_StoreCredentials)
        m_CredentialsManager->revert();
    SessionManager* session = endSession();
    emit sessionError(session, state, error);
    if (opened)
        emit sessionClosed(*session);
    quitIfRequested();
}

void Client::onSessionClosed()
{
    const bool opened = m_Session->isOpened();
    SessionManager* session = endSession();
    if (opened)
        emit sessionClosed(*session);
    quitIfRequested();
}

void Client::onSubSessionStateChanged(const SubSession* subSession, SubSession::State state)
{
    if (subSession->getType() != SubSession::XMPP)
        return;
    const bool connected = state == SubSession::Connected;
    // Only a change of the connected flag is reported: moving between two states that are both not
    // Connected emits nothing.
    if (connected == m_XmppConnected)
        return;
    m_XmppConnected = connected;
    emit xmppConnectStateChanged(connected);
}

SessionManager* Client::endSession()
{
    // Detached before anyone hears of the end, so that a new sign-in may start from there; it
    // lives until the event loop takes over again.
    SessionManager* session = m_Session;
    m_Session = nullptr;
    // From here on nothing the dying session emits can reach the handlers and end a newer session
    // by mistake.
    session->disconnect(this);
    session->deleteLater();
    m_CredentialsManager->clearCurrentCredentials();
    // The session is already disconnected, so the loss of its XMPP connection has to be reported
    // here. With the flag left set, the next session's connection would look like no change and go
    // unreported.
    if (m_XmppConnected) {
        m_XmppConnected = false;
        emit xmppConnectStateChanged(false);
    }
    return session;
}

void Client::quitIfRequested()
{
    // A receiver of the end signals may have started a new session, in which case there is no
    // quitting.
    if (m_QuitRequested && !m_Session)
        requestQuit();
}

void Client::signout()
{
    if (!m_Session || m_Session->isSigningOut() || m_Session->isFinished())
        return;
    m_Session->signOut();
}

void Client::maybeQuit()
{
    if (m_Session && m_Session->isOpened() && !m_Session->isSigningOut()) {
        ZU_LOG_DEBUG << "Login window closed while signed in: not quitting";
        return;
    }
    // Set before signout(), so that quitIfRequested() finds it even if the session ends within
    // that call.
    m_QuitRequested = true;
    if (m_Session)
        signout();
    else
        requestQuit();
}

void Client::onExitTriggered()
{
    // Unlike maybeQuit(), this also ends an opened session. If it is signing out already,
    // signout() does nothing and the flag alone makes the quit follow.
    m_QuitRequested = true;
    if (m_Session)
        signout();
    else
        requestQuit();
}

void Client::requestQuit()
{
    // Cleared so that one request leads to one quit().
    m_QuitRequested = false;
    // Queued, so that everything else the exit action does comes first.
    QMetaObject::invokeMethod(this, &Client::quit, Qt::QueuedConnection);
}

} // namespace Vorn
