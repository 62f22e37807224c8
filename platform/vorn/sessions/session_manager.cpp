/*
 * Runs one user's session with the service: signing in, reconnecting after a loss, and ending. A
 * connection object serves one try; its signals drive the state, and disposeConnection() drops it
 * before the next. The first sign-in creates the controllers, which then live as long as the
 * session; each later one attaches them to the new connection and loads the fresh data. m_Opened
 * tells these two cases apart throughout, while m_SigningOut and m_Finished keep late events from
 * reviving a session that is ending. Every session ends once, in finish() or failWith().
 */
#include "vorn/sessions/session_manager.h"

#include "vorn/api_provider/addins_interface.h"

#include "vorn/backend/service.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/blf_controller.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/contacts_endpoint.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/presence_requests.h"
#include "vorn/controllers/calls_endpoint.h"
#include "vorn/controllers/chat_endpoint.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/executive_handler.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/controllers/halcyra_anywhere_controller.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/controllers/search/ivq_directory_search.h"
#include "vorn/controllers/search/ldap_contact_search.h"
#include "vorn/controllers/search/sync_search.h"
#include "vorn/controllers/session_participants_feed.h"
#include "vorn/controllers/simultaneous_ring_controller.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/ivq/ivq_credentials_control.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/my_room/controller.h"
#include "vorn/presence/location_service.h"
#include "vorn/presence/presence_controller.h"
#include "vorn/presence/presence_endpoint.h"
#include "vorn/requests/request_channel.h"
#include "vorn/services/call_center_agent_handler.h"
#include "vorn/services/prompts_endpoint.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/webcollab/webcollab_controller.h"
#include "zu/core/logging/logging.h"

#include <QMetaEnum>
#include <QSet>
#include <QUrl>

namespace Vorn {
namespace Sessions {

namespace {

// Gives the enumerator's name for the log.
const char* errorKey(SessionManagerBase::Error error)
{
    return QMetaEnum::fromType<SessionManagerBase::Error>().valueToKey(error);
}

} // namespace

// Makes what does not depend on the sign-in's result: the request channel, the sub-session switch,
// the communications and executive controllers, and the timer. Controllers that need the result or
// the contacts wait for onSignedIn(). No connection is opened before start().
SessionManager::SessionManager(Vorn::Backend::Service* service,
    const Vorn::Utils::Credentials::UserCredentials& credentials, const Vorn::Configuration::Config* config,
    const QString& loginAddress, Vorn::Utils::Credentials::CredentialsManager* credentialsManager,
    const Options& options, QObject* parent)
    : SessionManagerBase(parent)
    , m_Service(service)
    , m_LoginAddress(loginAddress.trimmed())
    , m_Options(options)
    , m_Backoff({options.reconnectDelay, options.reconnectDelayMax, options.reconnectJitter})
    , m_SubSessionStates(*this)
{
    const Utils::Credentials::Type loginType = Utils::Credentials::IVQ;
    // The login's name and password are filed under the IVQ type; the directory's credentials are
    // a separate entry.
    m_User = credentials.getCredentials(loginType).getUsername();
    m_Password = credentials.getCredentials(loginType).getPassword();
    m_ServiceCredentials
        = std::make_unique<ServiceCredentials>(*this, m_User, credentials.getCredentials(Utils::Credentials::LDAP));
    setConfig(config);
    setCredentialsManager(credentialsManager);
    m_Requests = new Requests::RequestChannel(this);
    setRequestChannel(m_Requests);
    // The switch gets the session's condition as two questions, asked when needed: whether the
    // session is open and not ending, and whether it is ending or over. Both are false while the
    // first sign-in is under way.
    m_SubSessionSwitch = std::make_unique<SubSessionSwitch>(
        this, m_Requests, [this] { return m_Opened && !m_SigningOut && !m_Finished; },
        [this] { return m_SigningOut || m_Finished; });
    setCommsSessionController(new Controllers::CommsSessionController(m_Requests, this));
    setExecutiveHandler(new Controllers::ExecutiveHandler(this));
    getCommsSessionController()->setExecutiveHandler(getExecutiveHandler());
    // One timeout starts one try; a further one is scheduled only after that try has failed.
    m_ReconnectTimer.setSingleShot(true);
    // A coarse timer may go off up to a twentieth early: no try comes before its wait is over.
    m_ReconnectTimer.setTimerType(Qt::PreciseTimer);
    ZU_CONNECT(&m_ReconnectTimer, &QTimer::timeout, this, &SessionManager::connectToService);
}

SessionManager::~SessionManager() = default;

void SessionManager::start()
{
    ZU_LOG_INFO << "Signing in " << m_User;
    setState(DetectingProxy);
    // The rest runs from the event loop, so a failure is signalled after start() has returned. The
    // session may have been signed out by then, hence the check.
    QTimer::singleShot(0, this, [this] {
        if (m_Finished || m_SigningOut)
            return;
        if (!getConfig()) {
            ZU_LOG_WARNING << "Signing in without a provider configuration";
            failWith(ConfigurationError);
            return;
        }
        connectToService();
    });
}

// Makes one try, called by start() and by the reconnection timer. Each try gets a new connection
// object, and its signals are joined to this session here, so the previous one must have been
// disposed of; onFailed() and onDropped() do that before a new try is scheduled.
void SessionManager::connectToService()
{
    if (!m_Service) {
        failWith(NetworkUnreachable);
        return;
    }
    setState(m_Opened ? Reconnecting : Connecting);
    m_Connection = m_Service->connectTo(m_LoginAddress, this);
    ZU_CONNECT(m_Connection, &Backend::Connection::connected, this, &SessionManager::onConnected);
    ZU_CONNECT(m_Connection, &Backend::Connection::signedIn, this, &SessionManager::onSignedIn);
    ZU_CONNECT(m_Connection, &Backend::Connection::failed, this, &SessionManager::onFailed);
    ZU_CONNECT(m_Connection, &Backend::Connection::dropped, this, &SessionManager::onDropped);
    ZU_CONNECT(m_Connection, &Backend::Connection::closedByService, this, &SessionManager::onClosedByService);
    // The service's confirmation of signOut() is what ends the session.
    ZU_CONNECT(m_Connection, &Backend::Connection::signedOut, this, &SessionManager::finish);
    ZU_CONNECT(m_Connection, &Backend::Connection::subSessionChanged, this,
        [this](int type, bool up) { m_SubSessionStates.onChanged(type, up); });
    ZU_CONNECT(m_Connection, &Backend::Connection::subSessionSignedIn, this, &SessionManager::onSubSessionSignedIn);
    ZU_CONNECT(m_Connection, &Backend::Connection::historyAdded, this, &SessionManager::appendHistoryRecord);
    ZU_CONNECT(m_Connection, &Backend::Connection::historyChanged, this, &SessionManager::changeHistoryRecord);
    ZU_CONNECT(m_Connection, &Backend::Connection::historyRemoved, this, &SessionManager::removeHistoryRecord);
    ZU_CONNECT(
        m_Connection, &Backend::Connection::messageWaitingChanged, this, &SessionManager::setMessageWaitingCount);
    ZU_CONNECT(m_Connection, &Backend::Connection::protocolLogged, this,
        [this](int type, const QString& line) { m_SubSessionStates.addProtocolLogLine(type, line); });
    // A reconnection's client is handed over before it signs in, so that the debug console shows
    // the sign-in too.
    if (m_Opened)
        m_SubSessionStates.handOverConsoleStream(m_Connection);
}

void SessionManager::onConnected()
{
    // A reconnection stays in the Reconnecting state until it has signed in.
    if (!m_Opened)
        setState(Authenticating);
    const QString configName = getConfig() ? getConfig()->getName() : QString();
    // The first sign-in uses the password, a reconnection the ticket of the last sign-in. The
    // password is gone by then, as onSignedIn() clears it. The last argument tells the two apart.
    m_Connection->signIn(m_User, m_Opened ? m_Ticket : m_Password, configName, m_Opened);
}

// Handles the first sign-in and each reconnection. A reconnection keeps the existing controllers,
// attaches them to the new connection and loads them again. The first one creates them, and its
// order matters: create, then attach, then load, because the attach and load steps skip optional
// controllers that do not exist yet.
void SessionManager::onSignedIn(const Vorn::Backend::SignInResult& result)
{
    // Each sign-in brings the ticket for the next reconnection, so the password is no longer
    // needed.
    m_Ticket = result.ticket;
    m_Password.clear();
    // Comes before the controllers are attached, as many of them send their requests through this
    // channel.
    m_Requests->attach(m_Connection);
    if (m_Opened) {
        ZU_LOG_INFO << "Reconnected";
        // A later loss starts counting its tries and waits from the beginning.
        m_ReconnectTries = 0;
        m_Backoff.reset();
        // The service may offer busy lamps only now. The controller is made before the two calls
        // below, so that it is attached and loaded with the others.
        addBusyLamp(result);
        attachEndpoints();
        load(result);
        m_ServiceCredentials->noteIdentities(result);
        m_SubSessionStates.handOverConsoleStream(m_Connection);
        m_SubSessionStates.connect(result);
        setConnected(true);
        setState(SignedIn);
        emit reconnectingFinished();
        return;
    }
    setState(LoadingConfiguration);
    emit authenticated(m_User);
    // Both values are kept before createEndpoints(), which decides by them whether chat and file
    // transfers are made.
    m_SignedInServices = result.services;
    m_FileTransfer = result.fileTransfer;
    createEndpoints();
    if (Controllers::FtController* transfers = getFtController())
        transfers->setSending(result.fileSending);
    createCallSettingsControllers(result);
    if (result.hasService(QStringLiteral("ivq")))
        setIvqCredentialsControl(new Ivq::IvqCredentialsControl(m_Requests, this));
    createDirectorySearches(result);
    createMyRoom(result);
    createBlfController(result);
    if (result.callCentreAgent)
        setCallCenterAgentHandler(new Services::CallCenterAgentHandler(m_Requests, this));
    setCallServices(result.retrieveCallParkCode, result.callPullCode, result.callClassifications);
    attachEndpoints();
    load(result);
    m_SubSessionStates.create(result, Configuration::flag(getConfig(), Configuration::Id::XmppChatAndPresence));
    // Follows the creation of the sub-sessions, since an identity is noted only for one that
    // exists and is enabled.
    m_ServiceCredentials->noteIdentities(result);
    // Follows createDirectorySearches(), which hands over the login's directory credentials; those
    // win over the saved ones.
    m_ServiceCredentials->restore();
    setState(StartingSubSessions);
    m_SubSessionStates.setRunning(SubSession::Connecting);
    m_SubSessionStates.handOverConsoleStream(m_Connection);
    m_SubSessionStates.connect(result);
    setConnected(true);
    setState(SignedIn);
    // Set before opened() is sent, so that whoever handles the signal finds an open session. Up to
    // here load() has treated this as the first sign-in.
    m_Opened = true;
    ZU_LOG_INFO << "Signed in " << m_User;
    emit opened();
    // A receiver of opened() may have ended the session. Otherwise the calls and chats that load()
    // left out follow now.
    if (!m_Finished && !m_SigningOut)
        loadCommunications(result);
    if (SubSession* xmpp = getSubSession(SubSession::XMPP); xmpp && xmpp->isEnabled() && result.presenceRules)
        xmpp->setPresenceRulesEnabled();
}

// Decides what follows a failed try. Before the session has opened any failure ends it. Afterwards
// refused credentials and an untrusted certificate end it, and other errors lead to another try
// while the limit allows.
void SessionManager::onFailed(Vorn::Backend::RequestError::Code code)
{
    // A back end's connection errors share the session's numbers; anything else is a configuration problem.
    const bool shared = code > Backend::RequestError::NoError && code <= Backend::RequestError::CertificateNotTrusted;
    // The code is cast to the session's error number; codes outside the shared range become
    // ConfigurationError.
    const Error error = shared ? Error(int(code)) : ConfigurationError;
    disposeConnection();
    if (!m_Opened) {
        failWith(error);
        return;
    }
    if (error == AuthenticationFailed) {
        ZU_LOG_WARNING << "Reconnection refused the credentials";
        // A ticket refused on reconnection is treated like the service's own notice that the
        // credentials have changed.
        onClosedByService(Backend::Connection::CredentialsChanged);
        return;
    }
    // The server is no longer the one the user trusted: no further try.
    if (error == CertificateNotTrusted) {
        failWith(error);
        return;
    }
    ++m_ReconnectTries;
    ZU_LOG_WARNING << "Reconnection " << m_ReconnectTries << " failed: " << errorKey(error);
    // A negative limit means no limit. With 3, the first and second failures schedule another try
    // and the third ends the session; with 0, the first failed try ends it.
    if (m_Options.reconnectAttempts >= 0 && m_ReconnectTries >= m_Options.reconnectAttempts)
        failWith(error);
    else
        scheduleReconnection();
}

// Losing the connection before the session has opened is a failure. Later, the controllers and
// their data stay, the sub-sessions are marked as reconnecting, and the first try follows after a
// wait.
void SessionManager::onDropped()
{
    disposeConnection();
    if (!m_Opened) {
        failWith(ServerConnectionFailed);
        return;
    }
    ZU_LOG_WARNING << "Connection lost, reconnecting";
    setConnected(false);
    m_SubSessionStates.setRunning(SubSession::Reconnecting);
    setState(ConnectionLost);
    setState(Reconnecting);
    // The count covers one loss only: tries made for an earlier loss do not use up the limit.
    m_ReconnectTries = 0;
    m_Backoff.reset();
    scheduleReconnection();
}

// Asks the backoff for the next wait, which it derives from the configured first delay, maximum
// and jitter. onDropped() and a successful reconnection reset it.
void SessionManager::scheduleReconnection()
{
    const int delay = m_Backoff.nextDelay();
    ZU_LOG_INFO << "Next reconnection try in " << delay << " ms";
    m_ReconnectTimer.start(delay);
}

// The service has ended the session, or onFailed() found the ticket refused. The reason is
// signalled first and the session ends afterwards, from the event loop, so receivers still find it
// in its former state.
void SessionManager::onClosedByService(Vorn::Backend::Connection::CloseReason reason)
{
    disposeConnection();
    // Without this a waiting try would connect again after the service has closed the session.
    m_ReconnectTimer.stop();
    if (reason == Backend::Connection::ForcedLogout) {
        ZU_LOG_INFO << "Signed out by the service: signed in elsewhere";
        emit forceLogout();
    } else {
        ZU_LOG_INFO << "Signed out by the service: credentials changed";
        emit ivqAuthorizationFailed();
    }
    QTimer::singleShot(0, this, &SessionManager::endByService);
}

// There is no connection left to confirm a sign-out, so the session passes through SigningOut
// straight to finish(). If a receiver of the signals has called signOut() in the meantime, that
// call ends the session instead.
void SessionManager::endByService()
{
    if (m_Finished || m_SigningOut)
        return;
    m_SigningOut = true;
    setState(SigningOut);
    m_SubSessionStates.setRunning(SubSession::Disconnecting);
    finish();
}

// Ends the session at the user's wish; a second call, or one after the end, does nothing. With a
// signed-in connection the end comes when the service confirms, through signedOut and finish().
void SessionManager::signOut()
{
    if (m_Finished || m_SigningOut)
        return;
    ZU_LOG_INFO << "Signing out " << m_User;
    m_SigningOut = true;
    // A reconnection that is still waiting must not start any more.
    m_ReconnectTimer.stop();
    setState(SigningOut);
    m_SubSessionStates.setRunning(SubSession::Disconnecting);
    if (m_Connection && m_Connection->phase() == Backend::Connection::SignedIn) {
        m_Connection->signOut();
        return;
    }
    // Nothing signed in to tell: a sign-in under way or a reconnection is abandoned.
    disposeConnection();
    // Put off to the event loop, so that closed() is sent after signOut() has returned here too.
    QTimer::singleShot(0, this, &SessionManager::finish);
}

// Runs once, at the first sign-in; reconnections use the same objects again. The contacts are made
// first because most of the others take them. Chat, its room list and the location service are
// made only if the service offers "xmpp", so other methods must expect them to be missing.
void SessionManager::createEndpoints()
{
    auto* contacts = new Contacts::Contacts(this);
    contacts->setRequestChannel(m_Requests);
    setContactsManager(contacts);
    // The executive handler dates from the constructor, before there were contacts.
    getExecutiveHandler()->setContacts(contacts);
    m_ContactsEndpoint = new Contacts::ContactsEndpoint(contacts, this);
    m_PresenceEndpoint = new Presence::PresenceEndpoint(contacts, m_Requests, this);
    setPresenceController(new Presence::PresenceController(this));
    setAddinsInterface(new ApiProvider::AddinsInterface(contacts, this));
    m_CallsEndpoint = new Controllers::CallsEndpoint(getCommsSessionController(), contacts, this);
    m_PromptsEndpoint = new Services::PromptsEndpoint(m_Requests, this);
    auto* media = new MediaEngine::CallControllerBase(m_Requests, this);
    setCallController(media);
    m_CallsEndpoint->setCallController(media);
    getCommsSessionController()->setCallController(media);
    setContactSearchController(new Controllers::Search::SyncSearch(m_Requests, this));
    setWebcollabController(new Webcollab::WebcollabController(getCommsSessionController(), contacts, m_Requests, this));
    m_ParticipantsFeed = new Controllers::SessionParticipantsFeed(m_Requests, contacts, this);
    getCommsSessionController()->setParticipantsFeed(m_ParticipantsFeed);
    if (m_SignedInServices.contains(QStringLiteral("xmpp"))) {
        auto* chat = new Controllers::XmppChatController(m_Requests, this);
        setXmppChatController(chat);
        m_ParticipantsFeed->setXmppChatController(chat);
        // A room joined from the rooms list is a group chat of the communications.
        ZU_CONNECT(chat->chatRoomsFilter(), &Models::ChatRoomsFilter::joinRoomRequested, getCommsSessionController(),
            &Controllers::CommsSessionController::createGroupChat);
        setLocationService(new Presence::LocationService(contacts, m_Requests, this));
        createChatControllers(chat);
    }
}

// Makes the chat endpoint and, where the service has files, the file transfers. The transfers'
// pointer may be null, and is passed on as such.
void SessionManager::createChatControllers(Controllers::XmppChatController* rooms)
{
    auto* chats = new Controllers::ChatEndpoint(getCommsSessionController(), contactsManager().data(), this);
    chats->setXmppChatController(rooms);
    // Without files on the service, no chat has file transfers.
    auto* transfers = m_FileTransfer ? new Controllers::FtController(m_Requests, getConfig(), this) : nullptr;
    getCommsSessionController()->setFtController(transfers);
    setChatControllers(chats, transfers);
}

// Does nothing when the result offers no busy lamps. The new controller still has to be attached
// and loaded by the caller.
void SessionManager::createBlfController(const Vorn::Backend::SignInResult& result)
{
    if (!result.busyLamp)
        return;
    auto* blf = new Contacts::BlfController(contactsManager().data(), m_Requests, getConfig(), this);
    setBlfController(blf);
    getCommsSessionController()->setBlfController(blf);
}

// Adds the busy lamps when they are offered after the session's first sign-in. An existing
// controller is kept, and busyLampAdded() is sent only when one was made here.
void SessionManager::addBusyLamp(const Vorn::Backend::SignInResult& result)
{
    if (!result.busyLamp || getBlfController())
        return;
    createBlfController(result);
    emit busyLampAdded();
}

// A single sub-session has signed in while the session is open. Its details are merged into what
// the session holds rather than replacing it: own properties, identities, history and busy lamps.
void SessionManager::onSubSessionSignedIn(int type, const Vorn::Backend::SignInResult& details)
{
    if (!m_Opened || m_SigningOut || m_Finished)
        return;
    ZU_LOG_INFO << "Sub-session " << type << " signed in";
    if (SubSession* subSession = getSubSession(type); subSession && subSession->isEnabled())
        subSession->setHost(details.subSessionHosts.value(type));
    if (Contacts::IContact* own = contactsManager() ? contactsManager()->getOwnContact() : nullptr) {
        // Starts from the present properties: those in the details overwrite, the others stay.
        QMap<int, QVariant> properties = own->getProperties();
        for (auto property = details.own.properties.cbegin(); property != details.own.properties.cend(); ++property)
            properties.insert(property.key(), property.value());
        own->setProperties(properties);
    }
    m_ServiceCredentials->noteIdentities(details);
    // Records already in the history are recognised by id. With "a" and "b" present, details
    // holding "b" and "c" add only "c".
    QSet<QString> known;
    for (const History::Record& record : historyRecords())
        known.insert(record.id);
    for (const History::Record& record : details.history) {
        if (!known.contains(record.id))
            appendHistoryRecord(record);
    }
    if (!details.busyLamp)
        return;
    if (!getBlfController()) {
        addBusyLamp(details);
        // attachEndpoints() has run already for this connection, so a controller made now is
        // attached here, before its lines are loaded.
        getBlfController()->attach(m_Connection);
    }
    getBlfController()->load(details.busyLampLines);
}

// An empty room address means the user has no room, and no controller is made. The guest handler
// is optional, and the controller gets null without it.
void SessionManager::createMyRoom(const Vorn::Backend::SignInResult& result)
{
    if (result.myRoom.jid.isEmpty())
        return;
    Vorn::MyRoom::GuestHandler* guests = nullptr;
    if (result.myRoomGuests) {
        guests = new Vorn::MyRoom::GuestHandler(this);
        setGuestHandler(guests);
    }
    auto* controller = new Vorn::MyRoom::Controller(m_Requests, result.myRoom.jid, guests, this);
    setMyRoomController(controller);
    // Ready once the session has opened and those who follow it have connected.
    QTimer::singleShot(0, controller, &Vorn::MyRoom::Controller::setReady);
}

// Points the controllers at the current connection. It runs at every sign-in, because each try has
// a connection object of its own, and before load(). Those checked for null depend on what the
// service offers; the others exist once createEndpoints() has run.
void SessionManager::attachEndpoints()
{
    m_ContactsEndpoint->attach(m_Connection);
    contactsManager()->presenceRequests()->attach(m_Connection);
    m_PresenceEndpoint->attach(m_Connection);
    getPresenceController()->attach(m_Connection);
    getAddinsInterface()->attach(m_Connection);
    m_CallsEndpoint->attach(m_Connection);
    m_PromptsEndpoint->attach(m_Connection);
    if (m_ParticipantsFeed)
        m_ParticipantsFeed->attach(m_Connection);
    // Each sign-in reads the call settings again: they may have changed while the session was away.
    if (auto* services = getSupplementaryServicesController())
        services->attach(m_Connection);
    if (auto* anywhere = getHalcyraAnywhereController())
        anywhere->attach(m_Connection);
    if (auto* ring = getSimultaneousRingController())
        ring->attach(m_Connection);
    if (auto* credentials = getIvqCredentialsControl())
        credentials->attach(m_Connection);
    if (getXmppChatController())
        getXmppChatController()->attach(m_Connection);
    if (getLocationService())
        getLocationService()->attach(m_Connection);
    if (getBlfController())
        getBlfController()->attach(m_Connection);
    if (getChatEndpoint())
        getChatEndpoint()->attach(m_Connection);
    if (getFtController())
        getFtController()->attach(m_Connection);
    if (webcollabController())
        webcollabController()->attach(m_Connection);
}

// Without the "ivq" service no controller is made. With it the supplementary services are there,
// while the other two are null unless the result offers them.
void SessionManager::createCallSettingsControllers(const Vorn::Backend::SignInResult& result)
{
    if (!result.hasService(QStringLiteral("ivq")))
        return;
    setCallSettingsControllers(new Controllers::IvqSupplementaryServicesController2(m_Requests, this),
        result.anywhere ? new Controllers::HalcyraAnywhereController(m_Requests, this) : nullptr,
        result.simultaneousRing ? new Controllers::SimultaneousRingController(m_Requests, this) : nullptr);
}

// Sets up to three searches, null where one is not available. The service's directory needs both
// its own flag and the "ivq" service. The corporate directory needs its configuration flag, a
// server address and a back end from the options.
void SessionManager::createDirectorySearches(const Vorn::Backend::SignInResult& result)
{
    Controllers::Search::IvqDirectorySearch* directory = nullptr;
    Controllers::Search::IvqContactFullSearch* full = nullptr;
    if (result.directory && result.hasService(QStringLiteral("ivq"))) {
        directory = new Controllers::Search::IvqDirectorySearch(m_Requests, this);
        full = new Controllers::Search::IvqContactFullSearch(m_Requests, this);
    }
    Controllers::Search::LdapContactSearch* ldap = nullptr;
    const QString server = getConfig() ? getConfig()->text(Configuration::Id::LdapServer) : QString();
    const bool corporate = Configuration::flag(getConfig(), Configuration::Id::LdapSearch) && !server.isEmpty();
    if (corporate && !m_Options.corporateDirectory)
        ZU_LOG_WARNING << "No back end for the corporate directory: it is not searched";
    if (corporate && m_Options.corporateDirectory) {
        ldap = new Controllers::Search::LdapContactSearch(m_Options.corporateDirectory(QUrl(server), nullptr),
            Configuration::flag(getConfig(), Configuration::Id::LdapAuthenticationRequired), this);
        ldap->setChecked(Vorn::readSetting(SettingsCatalogue::LdapSearchEnabled));
        // The search takes the login's credentials here, before restore() asks for saved ones.
        m_ServiceCredentials->giveTo(ldap);
    }
    setDirectorySearches(directory, full, ldap);
}

// Fills the controllers from a sign-in's result, once they are attached. Used for the first
// sign-in and for reconnections; m_Opened, set only at the end of the first, tells which it is.
void SessionManager::load(const Vorn::Backend::SignInResult& result)
{
    m_ContactsEndpoint->load(result);
    contactsManager()->presenceRequests()->load(result.presenceRequests);
    m_PresenceEndpoint->load(result);
    getPresenceController()->load(result);
    if (getLocationService())
        getLocationService()->load(result);
    if (getXmppChatController())
        getXmppChatController()->load(result.rooms, result.publicRooms, result.myRoom);
    // The first sign-in sets the history as a whole; a reconnection updates the one already there.
    if (!m_Opened)
        setHistoryRecords(result.history);
    else
        updateHistoryRecords(result.history);
    setMessageWaitingCount(result.messageWaiting);
    // The first sign-in's calls and chats come once the session has opened.
    if (m_Opened)
        loadCommunications(result);
    if (getBlfController())
        getBlfController()->load(result.busyLampLines);
}

// Loads the calls, chats and file transfers in progress. Without chat only the calls are loaded,
// as file transfers are made together with the chat endpoint. Chats and transfers learn the user's
// own address before their data.
void SessionManager::loadCommunications(const Vorn::Backend::SignInResult& result)
{
    m_CallsEndpoint->load(result.calls);
    Controllers::ChatEndpoint* chats = getChatEndpoint();
    if (!chats)
        return;
    const QString own = result.own.imAddress();
    chats->setOwnAddress(own);
    chats->load(result.chats);
    if (Controllers::FtController* transfers = getFtController()) {
        transfers->setOwnAddress(own);
        transfers->load(result.fileTransfers);
    }
}

void SessionManager::stopSubSession(SubSession* subSession)
{
    m_SubSessionSwitch->stop(subSession);
}

void SessionManager::startSubSession(SubSession* subSession)
{
    m_SubSessionSwitch->start(subSession);
}

// Ends the session with an error; a session that is already over is left alone. The flag is set
// before any state changes or signals, so a receiver that calls back in cannot end it twice.
void SessionManager::failWith(Error error)
{
    if (m_Finished)
        return;
    // Kept for failed(), which reports the state the error came in; the state is Failed by the
    // time it is sent.
    const State failedIn = getState();
    ZU_LOG_WARNING << "Session of " << m_User << " failed: " << errorKey(error);
    m_Finished = true;
    m_ReconnectTimer.stop();
    disposeConnection();
    forgetSecrets();
    m_SubSessionStates.setRunning(SubSession::None);
    clearConnected();
    setState(Failed);
    emit failed(failedIn, error);
}

// The regular end, after a sign-out by the user or by the service. It clears up as failWith()
// does, but ends in SignedOut and sends closed(), last of all, when nothing is left to undo.
void SessionManager::finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    m_ReconnectTimer.stop();
    disposeConnection();
    forgetSecrets();
    m_SubSessionStates.setRunning(SubSession::None);
    clearConnected();
    setState(SignedOut);
    ZU_LOG_INFO << "Signed out " << m_User;
    emit closed();
}

// Clears the password and the ticket. The service is told to forget the ticket first, while its
// text is still known; a session that never signed in has none.
void SessionManager::forgetSecrets()
{
    m_Password.clear();
    if (m_Service && !m_Ticket.isEmpty())
        m_Service->forgetTicket(m_Ticket);
    m_Ticket.clear();
}

// Drops the current connection, if there is one, and may be called repeatedly. The request channel
// is detached first, so that it does not keep a connection about to be deleted.
void SessionManager::disposeConnection()
{
    m_Requests->attach(nullptr);
    if (!m_Connection)
        return;
    // Signals still to come from the old connection must not reach the session. Deletion waits for
    // the event loop, because this often runs inside a slot called by that very connection.
    m_Connection->disconnect(this);
    m_Connection->deleteLater();
    m_Connection = nullptr;
}

} // namespace Sessions
} // namespace Vorn
