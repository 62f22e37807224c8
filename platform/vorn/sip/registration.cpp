/*
 * Adds one account to the core, follows the registration states the core reports for it and turns
 * them into signals. m_Stage decides what each report means: the same failure is final while
 * registering, starts retries once registered, and counts as done while unregistering. start()
 * works from Idle only, and Done is the end, so another attempt takes a new object. Two
 * single-shot timers drive what the library does not report: the wait before a retry and the limit
 * on an unregistration.
 */
#include "vorn/sip/registration.h"

#include "vorn/sip/core.h"
#include "zu/core/logging/logging.h"

#include <linphone/core.h>
#include <linphone/factory.h>

namespace Vorn::Sip {

using Backend::RequestError;

namespace {

// A registrar that does not confirm the unregistration in this time is left as it is.
constexpr int UnregisterTimeout = 5000;

// Udp leaves the switch for the final return, which also covers a value outside the enumerators.
LinphoneTransportType transportOf(LoginAddress::Transport transport)
{
    switch (transport) {
    case LoginAddress::Transport::Tcp:
        return LinphoneTransportTcp;
    case LoginAddress::Transport::Tls:
        return LinphoneTransportTls;
    case LoginAddress::Transport::Udp:
        break;
    }
    return LinphoneTransportUdp;
}

} // namespace

Registration::Registration(Core& core, const LoginAddress& registrar, const Options& options, QObject* parent)
    : QObject(parent)
    , m_Core(core)
    , m_Registrar(registrar)
    , m_Options(options)
{
    m_Retry.setSingleShot(true);
    // The interval is given at each start, in onFailed(), since it grows with each failure.
    connect(&m_Retry, &QTimer::timeout, this, &Registration::retry);
    m_UnregisterTimeout.setSingleShot(true);
    m_UnregisterTimeout.setInterval(UnregisterTimeout);
    connect(&m_UnregisterTimeout, &QTimer::timeout, this, [this] {
        ZU_LOG_WARNING << "SIP registrar did not confirm the unregistration of " << m_Identity;
        // The stage is set before the signal, so that a confirmation arriving late finds Done and
        // cleared() is not emitted twice.
        m_Stage = Stage::Done;
        emit cleared();
    });
    connect(&m_Core, &Core::registrationChanged, this, &Registration::onStateChanged);
}

Registration::~Registration()
{
    if (m_Account)
        linphone_account_unref(m_Account);
}

bool Registration::start(const Account& account)
{
    LinphoneCore* core = m_Core.core();
    // A start that failed on the address leaves the stage at Idle and may be repeated; one that
    // returned true may not, not even after refused().
    if (!core || m_Stage != Stage::Idle)
        return false;
    LinphoneFactory* factory = linphone_factory_get();
    const QByteArray identity = QStringLiteral("sip:%1@%2").arg(account.user, account.domain).toUtf8();
    LinphoneAddress* identityAddress = linphone_factory_create_address(factory, identity.constData());
    if (!identityAddress)
        return false;
    m_Identity = QString::fromUtf8(identity);
    m_User = account.user;
    m_Domain = account.domain;
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray domain = account.domain.toUtf8();
    // The realm is left null, as only a challenge names it. rememberRealm() later finds this entry
    // by its user and domain.
    LinphoneAuthInfo* authentication = linphone_factory_create_auth_info(
        factory, user.constData(), nullptr, password.constData(), nullptr, nullptr, domain.constData());
    linphone_core_add_auth_info(core, authentication);
    linphone_auth_info_unref(authentication);

    LinphoneAccountParams* params = linphone_core_create_account_params(core);
    linphone_account_params_set_identity_address(params, identityAddress);
    linphone_address_unref(identityAddress);
    const QByteArray server = m_Registrar.registrarUri().toUtf8();
    linphone_account_params_set_server_addr(params, server.constData());
    linphone_account_params_set_transport(params, transportOf(m_Registrar.transport));
    // Routes the account's requests, calls included, through the server address and not only its
    // REGISTER.
    linphone_account_params_set_outbound_proxy_enabled(params, TRUE);
    linphone_account_params_set_expires(params, m_Options.expiry);
    linphone_account_params_set_register_enabled(params, TRUE);
    m_Account = linphone_core_create_account(core, params);
    linphone_account_params_unref(params);
    // The stage and the first delay are set before the account is added, since a state reported
    // during that call would otherwise be met in Idle and lost.
    m_Stage = Stage::Registering;
    m_NextRetryDelay = m_Options.retryDelay;
    linphone_core_add_account(core, m_Account);
    linphone_core_set_default_account(core, m_Account);
    return true;
}

void Registration::unregister()
{
    // Without an account, or once ending or ended, nothing happens and no further cleared()
    // follows from this call.
    if (!m_Account || m_Stage == Stage::Unregistering || m_Stage == Stage::Done)
        return;
    m_Retry.stop();
    // Read before the stage is overwritten. Lost counts as not registered, so no confirmation is
    // waited for then.
    const bool wasRegistered = m_Stage == Stage::Registered;
    m_Stage = Stage::Unregistering;
    // The account's own parameters are read-only: they are changed by cloning them, altering the
    // clone and setting it. Turning registration off makes the library withdraw it from the
    // registrar.
    LinphoneAccountParams* params = linphone_account_params_clone(linphone_account_get_params(m_Account));
    linphone_account_params_set_register_enabled(params, FALSE);
    linphone_account_set_params(m_Account, params);
    linphone_account_params_unref(params);
    // A registered account ends with the registrar's answer or the timeout. In other stages
    // cleared() is queued, so that the caller gets it after unregister() has returned.
    if (wasRegistered) {
        m_UnregisterTimeout.start();
        return;
    }
    // Nothing at the registrar to take back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_Stage = Stage::Done;
            emit cleared();
        },
        Qt::QueuedConnection);
}

void Registration::onStateChanged(LinphoneAccount* account, int state)
{
    // The core's signal carries the account it concerns; reports on others are skipped.
    if (account != m_Account)
        return;
    switch (LinphoneRegistrationState(state)) {
    case LinphoneRegistrationOk:
        // Each success, a periodic refresh included, brings the wait back to its base. A refresh
        // while Registered emits nothing.
        m_NextRetryDelay = m_Options.retryDelay;
        rememberRealm();
        if (m_Stage == Stage::Registering) {
            m_Stage = Stage::Registered;
            emit registered();
        } else if (m_Stage == Stage::Lost) {
            m_Retry.stop();
            m_Stage = Stage::Registered;
            ZU_LOG_INFO << "SIP registration of " << m_Identity << " regained";
            emit regained();
        }
        break;
    case LinphoneRegistrationFailed:
        onFailed();
        break;
    case LinphoneRegistrationCleared:
        if (m_Stage == Stage::Unregistering) {
            m_UnregisterTimeout.stop();
            m_Stage = Stage::Done;
            emit cleared();
        }
        break;
    default:
        break;
    }
}

void Registration::onFailed()
{
    switch (m_Stage) {
    case Stage::Registering:
        // The first failure is final: no retry is started, whatever the reason.
        m_Stage = Stage::Done;
        emit refused(failureCode());
        return;
    case Stage::Registered:
    case Stage::Lost:
        // Checked on failed retries too, so a password changed during an outage ends the retries
        // instead of repeating them with credentials the registrar refuses.
        if (credentialsWereRefused()) {
            m_Retry.stop();
            m_Stage = Stage::Done;
            ZU_LOG_WARNING << "SIP registrar refused the credentials of " << m_Identity;
            emit credentialsRefused();
            return;
        }
        // Only the first failure of an outage emits lost(); later ones find Lost and just go on to
        // the next wait.
        if (m_Stage == Stage::Registered) {
            m_Stage = Stage::Lost;
            ZU_LOG_WARNING << "SIP registration of " << m_Identity << " lost";
            emit lost();
        }
        break;
    case Stage::Unregistering:
        m_UnregisterTimeout.stop();
        m_Stage = Stage::Done;
        emit cleared();
        return;
    default:
        return;
    }
    // With the default options the waits are 2000, 4000, 8000, 16000, 32000 and then 60000 ms, as
    // 64000 is capped. A failure reported while a wait is running neither restarts nor doubles it.
    if (!m_Retry.isActive()) {
        m_Retry.start(m_NextRetryDelay);
        m_NextRetryDelay = qMin(m_NextRetryDelay * 2, m_Options.maxRetryDelay);
    }
}

// The realm the registrar challenged in, once known, goes with each new call: the library then
// answers the proxy's last challenge ahead, in the INVITE itself, instead of waiting for a 407 and
// sending the INVITE again, a round trip less before ringing. A proxy that no longer takes that
// challenge (its nonce gone stale) challenges anew, as it would without it.
void Registration::rememberRealm()
{
    const LinphoneAccountParams* current = linphone_account_get_params(m_Account);
    const char* known = linphone_account_params_get_realm(current);
    // Once the account has a realm, its parameters are left alone on later successes.
    if (known && *known)
        return;
    const QByteArray user = m_User.toUtf8();
    const QByteArray domain = m_Domain.toUtf8();
    const LinphoneAuthInfo* authentication
        = linphone_core_find_auth_info(m_Core.core(), nullptr, user.constData(), domain.constData());
    const char* realm = authentication ? linphone_auth_info_get_realm(authentication) : nullptr;
    // A registrar that accepted without a challenge leaves no realm to find; the next success
    // looks again.
    if (!realm || !*realm)
        return;
    LinphoneAccountParams* params = linphone_account_params_clone(current);
    linphone_account_params_set_realm(params, realm);
    linphone_account_set_params(m_Account, params);
    linphone_account_params_unref(params);
}

void Registration::retry()
{
    // A refresh that fails comes back through onFailed(), which starts the next, longer wait.
    if (m_Stage == Stage::Lost && m_Account)
        linphone_account_refresh_register(m_Account);
}

bool Registration::credentialsWereRefused() const
{
    // This is the account's latest error, so the answer is meaningful only while a failure is
    // being handled.
    const LinphoneReason reason = linphone_account_get_error(m_Account);
    return reason == LinphoneReasonForbidden || reason == LinphoneReasonUnauthorized;
}

RequestError::Code Registration::failureCode() const
{
    return credentialsWereRefused() ? RequestError::AuthenticationFailed : RequestError::ServerConnectionFailed;
}

QString Registration::failureReason() const
{
    if (!m_Account)
        return QString();
    const LinphoneReason reason = linphone_account_get_error(m_Account);
    return reason == LinphoneReasonNone ? QString() : QString::fromUtf8(linphone_reason_to_string(reason));
}

} // namespace Vorn::Sip
