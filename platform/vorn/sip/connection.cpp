/*
 * Signing in runs in stages, each begun by the one before: signIn() starts the registrar check,
 * its success builds the core with the parts that use it, and the registrar's acceptance hands the
 * session a filled result. The phase ties the stages together: a late success or a second failure
 * finds it moved on and is dropped. Requests get an id at once and their outcome as a signal
 * carrying that id. Whatever uses the core has to be deleted before it, both when a sign-in fails
 * and when the connection goes.
 */
#include "vorn/sip/connection.h"

#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/sub_session_type.h"
#include "vorn/sip/busy_lamp.h"
#include "vorn/sip/calls.h"
#include "vorn/sip/conference.h"
#include "vorn/sip/core.h"
#include "vorn/sip/message_waiting.h"
#include "vorn/sip/protocol_log.h"
#include "vorn/sip/registrar_check.h"
#include "vorn/sip/registration.h"
#include "vorn/sip/service.h"
#include "vorn/sip/sound_devices.h"
#include "zu/core/logging/logging.h"

#include <linphone/core.h>

#include <utility>

namespace Vorn::Sip {

using Backend::Request;
using Backend::RequestError;

namespace {

// A registrar that takes the connection but never answers the registration.
constexpr int SignInTimeout = 60000;
constexpr int SipSubSession = Backend::SubSessionType::Sip;

struct UserAddress
{
    QString user;
    QString domain;
};

// "alice", "alice@example.org" or "sip:alice@example.org"; without a domain, the registrar's.
UserAddress userAddress(const QString& user, const QString& registrarHost)
{
    QString address = user.trimmed();
    if (address.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        address = address.mid(4);
    const int at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return {address, registrarHost};
    // "alice@" gives an empty domain here, not the registrar's, and "@example.org" an empty user;
    // signIn() fails both with AuthenticationFailed.
    return {address.left(at), address.mid(at + 1).toLower()};
}

} // namespace

Connection::Connection(Service& service, const QString& address, QObject* parent)
    : Backend::Connection(address, parent)
    , m_Service(service)
    , m_Registrar(LoginAddress::parse(address))
    , m_Log(new ProtocolLog(this))
{
    m_SignInTimer.setSingleShot(true);
    m_SignInTimer.setInterval(SignInTimeout);
    connect(&m_SignInTimer, &QTimer::timeout, this, [this] { fail(RequestError::ServerConnectionFailed); });
    connect(m_Log, &ProtocolLog::line, this, [this](const QString& line) { emit protocolLogged(SipSubSession, line); });
    // Queued, so that whoever creates the connection can connect to its signals before connected
    // or failed is emitted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_Registrar) {
                ZU_LOG_WARNING << "Not a SIP login address: " << m_Address;
                fail(RequestError::ConfigurationError);
                return;
            }
            // Open is reached only with a parsed login address. The later steps dereference
            // m_Registrar without a test on the strength of this.
            m_Phase = Open;
            emit connected();
        },
        Qt::QueuedConnection);
}

// Parts that were never made, or that fail() has already deleted, are null here, and deleting null
// does nothing.
Connection::~Connection()
{
    // They use the core, which goes before the children would.
    delete m_MessageWaiting;
    delete m_BusyLamp;
    delete m_Calls;
    delete m_Registration;
}

// On a reconnection the secret is the ticket of an earlier sign-in, and the password is looked up
// by account and ticket; otherwise the secret is the password itself.
void Connection::signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection)
{
    Q_UNUSED(configName)
    ZU_ASSERT_RETURN(m_Phase == Open);
    const UserAddress address = userAddress(user, m_Registrar->host);
    m_AccountUser = address.user;
    m_AccountDomain = address.domain;
    const QString account = m_AccountUser + QLatin1Char('@') + m_AccountDomain;
    if (reconnection) {
        m_Ticket = secret;
        m_Password = m_Service.passwords().passwordOf(account, secret);
    } else {
        m_Password = secret;
    }
    // Also catches a ticket for which the lookup gave no password, before the registrar is
    // contacted at all.
    if (m_AccountUser.isEmpty() || m_AccountDomain.isEmpty() || m_Password.isEmpty()) {
        fail(RequestError::AuthenticationFailed);
        return;
    }
    // One minute covers the check and the registration together: the timer is not restarted
    // between them, and stops only in onRegistered() or fail().
    m_SignInTimer.start();
    m_Check = new RegistrarCheck(*m_Registrar, this);
    connect(m_Check, &RegistrarCheck::passed, this, &Connection::onRegistrarChecked);
    connect(m_Check, &RegistrarCheck::failed, this, &Connection::fail);
    m_Check->start();
}

void Connection::onRegistrarChecked()
{
    // The check is the sender of the signal being handled, so it may not be deleted on the spot;
    // it stays usable below until control returns to the event loop.
    m_Check->deleteLater();
    // The sign-in may have timed out while the check ran; no core is built for a closed
    // connection.
    if (m_Phase != Open) {
        m_Check = nullptr;
        return;
    }
    // Only the registrar reaches the core, on the address it is reached from.
    Core::Options options = m_Service.options().core;
    options.registrar = Core::Options::Registrar {m_Registrar->transport, m_Check->addresses()};
    // A bind address set in the service's options wins over the one the check found.
    if (options.bindAddress.isEmpty())
        options.bindAddress = m_Check->localAddress().toString();
    m_Check = nullptr;
    m_Core = std::make_unique<Core>(options, nullptr);
    // A Core can exist without the library's core inside, when its configuration file or the
    // library failed; there is then nothing to apply devices to.
    if (m_Core->core())
        m_Service.mediaDevices().applyTo(*m_Core);
    m_Registration = new Registration(*m_Core, *m_Registrar, m_Service.options().registration, this);
    connect(m_Registration, &Registration::registered, this, &Connection::onRegistered);
    connect(m_Registration, &Registration::refused, this, &Connection::fail);
    connect(m_Registration, &Registration::lost, this, [this] { emit subSessionChanged(SipSubSession, false); });
    connect(m_Registration, &Registration::regained, this, [this] {
        emit subSessionChanged(SipSubSession, true);
        m_MessageWaiting->start(m_Registration->identity());
        m_BusyLamp->start();
    });
    connect(m_Registration, &Registration::credentialsRefused, this, [this] {
        m_Phase = Closed;
        m_Service.passwords().forget(m_User);
        emit closedByService(CredentialsChanged);
    });
    // signOut() sets Closed before it unregisters, so the clearing it causes is what ends in
    // signedOut.
    connect(m_Registration, &Registration::cleared, this, [this] {
        if (m_Phase == Closed)
            emit signedOut();
    });
    // This class sets m_User only once registered, so the history's key is put together here from
    // the same two parts. Both spellings must stay equal, or the sign-in would list another
    // history than the one the calls write to.
    m_Calls = new Calls(
        *m_Core, m_Service.historyOf(m_AccountUser + QLatin1Char('@') + m_AccountDomain),
        [this] { return m_Service.nextSession(); }, this);
    connect(m_Calls, &Calls::callChanged, this, [this](const Backend::CallRecord& call) {
        emit callChanged(call);
        // A conference comes with its share, after the record that made the session a conference.
        if (call.type == Backend::CallRecord::AudioConference && !m_ConferenceShares.contains(call.session)) {
            // Noted before the signal goes out, so a further change of the same conference, even
            // one raised by a receiver, does not announce the share twice.
            m_ConferenceShares.insert(call.session);
            emit shareChanged(Conference::share(call.session, true));
        }
    });
    connect(m_Calls, &Calls::callFailed, this, &Connection::callFailed);
    connect(m_Calls, &Calls::callEnded, this, [this](int session) {
        // The share ends first, so that the communication never stands as a share alone.
        if (m_ConferenceShares.remove(session))
            emit shareChanged(Conference::share(session, false));
        emit callEnded(session);
    });
    connect(m_Calls, &Calls::callTransferred, this, &Connection::callTransferred);
    connect(m_Calls, &Calls::conferenceJoinFailed, this, &Connection::conferenceJoinFailed);
    connect(m_Calls, &Calls::logged, this, &Connection::historyAdded);
    connect(m_Calls, &Calls::videoFrame, this, &Connection::callVideoFrame);
    connect(m_Calls, &Calls::videoFailed, this, &Connection::callVideoFailed);
    m_MessageWaiting = new MessageWaiting(*m_Core, this);
    connect(m_MessageWaiting, &MessageWaiting::countChanged, this, &Connection::messageWaitingChanged);
    m_BusyLamp = new BusyLamp(*m_Core, m_Registrar->watched, m_AccountDomain, this);
    connect(m_BusyLamp, &BusyLamp::lineChanged, this, &Connection::busyLampLineChanged);
    // Told with the first call whose media runs, when the user can hear that nothing is heard.
    connect(m_Core.get(), &Core::callStateChanged, this, [this](LinphoneCall*, int state) {
        // The exchange stands last in the condition: the flag is set only when a call's media runs
        // and a device is missing, so a first call with both devices leaves the notice available
        // for a later one.
        if (state == LinphoneCallStateStreamsRunning && m_Core->availableAudio() != SoundDevices::Both
            && !std::exchange(m_AudioDevicesTold, true))
            emit audioDevicesMissing(m_Core->availableAudio());
    });
    // Started after every connection above is made, so an outcome signalled from within start() is
    // heard too.
    if (!m_Registration->start({m_AccountUser, m_AccountDomain, m_Password}))
        fail(RequestError::AuthenticationFailed);
}

void Connection::onRegistered()
{
    if (m_Phase != Open)
        return;
    m_SignInTimer.stop();
    m_Service.noteSignedIn(m_Address);
    m_User = m_AccountUser + QLatin1Char('@') + m_AccountDomain;
    // A reconnection keeps the ticket it came with; only a sign-in by password has a new one made,
    // which needs the password cleared just below.
    if (m_Ticket.isEmpty())
        m_Ticket = m_Service.passwords().keep(m_User, m_Password);
    m_Password.clear();
    Backend::SignInResult result;
    result.user = m_User;
    result.displayName = m_AccountUser;
    result.services = QStringList {QStringLiteral("sip")};
    result.subSessionHosts.insert(SipSubSession, m_Registrar->host);
    result.own.properties.insert(Contacts::Properties::Uri, m_Registration->identity());
    result.ticket = m_Ticket;
    result.calls = m_Calls->records();
    result.history = m_Service.historyOf(m_User).entries();
    // Set before signedIn is emitted: a receiver that sends a request at once would otherwise get
    // 0 back.
    m_Phase = SignedIn;
    ZU_LOG_INFO << "SIP: registered " << m_Registration->identity() << " at " << m_Registrar->registrarUri();
    result.busyLamp = !m_BusyLamp->isEmpty();
    result.busyLampLines = m_BusyLamp->lines();
    m_MessageWaiting->start(m_Registration->identity());
    m_BusyLamp->start();
    emit signedIn(result);
}

void Connection::signOut()
{
    ZU_ASSERT_RETURN(m_Phase == SignedIn);
    // Closed comes first: from here sendWithSecret() takes no request and fail() does nothing. The
    // calls are then ended before the registration is given up, and signedOut follows once that is
    // cleared.
    m_Phase = Closed;
    m_Service.passwords().forget(m_User);
    m_Calls->endAll();
    m_Registration->unregister();
}

// Narrower than what sendWithSecret() answers: ConfigureMedia is handled there but not claimed
// here, and of the histories only that of calls is.
bool Connection::carries(Request::Kind kind, const QVariantMap& payload) const
{
    return Calls::carries(kind)
        || (kind == Request::LoadHistory
            && payload.value(QStringLiteral("type")).toInt() == int(History::Record::Call));
}

int Connection::send(Request::Kind kind, const QVariantMap& payload)
{
    return sendWithSecret(kind, payload, QString());
}

int Connection::sendWithSecret(Request::Kind kind, const QVariantMap& payload, const QString& secret)
{
    Q_UNUSED(secret)
    if (m_Phase != SignedIn)
        return 0;
    // Ids count from 1, so the 0 returned outside a signed-in session is no request's id, and no
    // answer follows it.
    const int id = m_NextRequest++;
    if (Calls::carries(kind)) {
        m_Calls->handle(kind, payload, [this, id](const QVariant& result, const RequestError& error) {
            if (error.isError())
                emit refused(id, error);
            else
                emit answered(id, result);
        });
        return id;
    }
    if (kind == Request::ConfigureMedia) {
        m_Service.setMediaDevices(MediaDevices::fromSettings(payload));
        if (m_Core && m_Core->core())
            m_Service.mediaDevices().applyTo(*m_Core);
        // Queued, so the caller holds the id before its answer comes: the first request returns 1,
        // and answered(1, payload) follows from the event loop.
        QMetaObject::invokeMethod(
            this, [this, id, payload] { emit answered(id, payload); }, Qt::QueuedConnection);
        return id;
    }
    if (kind == Request::LoadHistory) {
        // The registrar keeps no history: the run's entries are the whole list the pane loads.
        QList<History::Record> entries;
        for (const History::Record& entry : m_Service.historyOf(m_User).entries()) {
            if (entry.type == payload.value(QStringLiteral("type")).toInt())
                entries.append(entry);
        }
        // The list is taken now; a call that ends before the queued answer goes out is not in it.
        const QVariant result = QVariant::fromValue(entries);
        QMetaObject::invokeMethod(
            this, [this, id, result] { emit answered(id, result); }, Qt::QueuedConnection);
        return id;
    }
    refuse(id, RequestError(RequestError::Refused, QStringLiteral("not carried over SIP: ") + Request::kindName(kind)));
    return id;
}

void Connection::refuse(int requestId, const RequestError& error)
{
    // With this connection as the context, the queued refusal is dropped if the connection is
    // deleted first.
    QMetaObject::invokeMethod(
        this, [this, requestId, error] { emit refused(requestId, error); }, Qt::QueuedConnection);
}

// Ends a sign-in that has not completed; the timer, the check, the registration and this class's
// own tests all lead here. Once signed in it does nothing: losing the registration or its
// credentials is handled by the signals connected in onRegistrarChecked().
void Connection::fail(RequestError::Code code)
{
    if (m_Phase == Closed || m_Phase == SignedIn)
        return;
    m_SignInTimer.stop();
    m_Phase = Closed;
    m_Password.clear();
    // Read now, since the registration is deleted in the queued step; it is null when the failure
    // came before the registrar passed its check.
    const QString reason = m_Registration ? m_Registration->failureReason() : QString();
    // A code of 7 with the reason "timeout" reads "7 (timeout)", without a reason "7". The service
    // compares this text, so a changed reason counts as a different failure.
    const QString failure
        = reason.isEmpty() ? QString::number(int(code)) : QStringLiteral("%1 (%2)").arg(int(code)).arg(reason);
    // A server away for long is tried again and again: the log tells how once.
    if (m_Service.isNewSignInFailure(m_Address, failure))
        ZU_LOG_WARNING << "SIP sign-in to " << m_Address << " failed: " << failure;
    // The core goes once the library has left its callback.
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            // Each pointer is cleared as its part goes, because the destructor deletes the same
            // four again.
            delete m_MessageWaiting;
            m_MessageWaiting = nullptr;
            delete m_BusyLamp;
            m_BusyLamp = nullptr;
            delete m_Calls;
            m_Calls = nullptr;
            delete m_Registration;
            m_Registration = nullptr;
            m_Core.reset();
            emit failed(code);
        },
        Qt::QueuedConnection);
}

} // namespace Vorn::Sip
