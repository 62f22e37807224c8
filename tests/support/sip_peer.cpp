#include "support/sip_peer.h"

#include "vorn/sip/core.h"

#include <QFile>

#include <bctoolbox/port.h>
#include <linphone/core.h>
#include <linphone/factory.h>
#include <linphone/logging.h>

namespace {

constexpr int IterationInterval = 20;

// Loopback only, for signalling and media alike; no device is opened.
const char* const CoreConfiguration = "[sip]\n"
                                      "bind_address=127.0.0.1\n"
                                      "[rtp]\n"
                                      "bind_address=127.0.0.1\n"
                                      "[video]\n"
                                      "capture=0\n"
                                      "display=0\n";

QString takeString(char* text)
{
    const QString result = QString::fromUtf8(text);
    bctbx_free(text);
    return result;
}

SipPeer::CallState callStateOf(LinphoneCallState state)
{
    switch (state) {
    case LinphoneCallStateIdle:
        return SipPeer::CallState::Idle;
    case LinphoneCallStateIncomingReceived:
        return SipPeer::CallState::IncomingReceived;
    case LinphoneCallStateOutgoingProgress:
        return SipPeer::CallState::OutgoingProgress;
    case LinphoneCallStateOutgoingRinging:
        return SipPeer::CallState::OutgoingRinging;
    case LinphoneCallStateConnected:
        return SipPeer::CallState::Connected;
    case LinphoneCallStateStreamsRunning:
        return SipPeer::CallState::StreamsRunning;
    case LinphoneCallStatePaused:
        return SipPeer::CallState::Paused;
    case LinphoneCallStatePausedByRemote:
        return SipPeer::CallState::PausedByRemote;
    case LinphoneCallStateError:
        return SipPeer::CallState::Error;
    case LinphoneCallStateEnd:
        return SipPeer::CallState::End;
    case LinphoneCallStateReleased:
        return SipPeer::CallState::Released;
    default:
        return SipPeer::CallState::Other;
    }
}

SipPeer::Registration registrationOf(LinphoneRegistrationState state)
{
    switch (state) {
    case LinphoneRegistrationProgress:
        return SipPeer::Registration::Progress;
    case LinphoneRegistrationOk:
        return SipPeer::Registration::Ok;
    case LinphoneRegistrationCleared:
        return SipPeer::Registration::Cleared;
    case LinphoneRegistrationFailed:
        return SipPeer::Registration::Failed;
    default:
        return SipPeer::Registration::None;
    }
}

} // namespace

struct SipPeerCallbacks
{
    static SipPeer* peerOf(LinphoneCore* core)
    {
        return static_cast<SipPeer*>(linphone_core_cbs_get_user_data(linphone_core_get_current_callbacks(core)));
    }

    static void cbRegistrationStateChanged(
        LinphoneCore* core, LinphoneAccount* account, LinphoneRegistrationState state, const char*)
    {
        peerOf(core)->onRegistrationStateChanged(account, int(state));
    }

    static void cbCallStateChanged(LinphoneCore* core, LinphoneCall* call, LinphoneCallState state, const char*)
    {
        peerOf(core)->onCallStateChanged(call, int(state));
    }

    static void cbDtmfReceived(LinphoneCore* core, LinphoneCall* call, int dtmf)
    {
        peerOf(core)->onDtmfReceived(call, dtmf);
    }
};

SipPeer::SipPeer(QObject* parent)
    : QObject(parent)
{
    LinphoneFactory* factory = linphone_factory_get();
    // The library's own chatter only when something is wrong.
    linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelError);
    // The factory's directories are read as a core is made: each peer's are its own.
    const QByteArray dir = m_Dir.path().toUtf8();
    linphone_factory_set_config_dir(factory, dir.constData());
    linphone_factory_set_data_dir(factory, dir.constData());
    linphone_factory_set_download_dir(factory, dir.constData());
    const QString configuration = m_Dir.filePath(QStringLiteral("linphonerc"));
    QFile file(configuration);
    if (file.open(QIODevice::WriteOnly))
        file.write(CoreConfiguration);
    file.close();

    m_Core = linphone_factory_create_core_3(factory, configuration.toUtf8().constData(), nullptr, nullptr);
    m_Callbacks = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_user_data(m_Callbacks, this);
    linphone_core_cbs_set_account_registration_state_changed(
        m_Callbacks, &SipPeerCallbacks::cbRegistrationStateChanged);
    linphone_core_cbs_set_call_state_changed(m_Callbacks, &SipPeerCallbacks::cbCallStateChanged);
    linphone_core_cbs_set_dtmf_received(m_Callbacks, &SipPeerCallbacks::cbDtmfReceived);
    linphone_core_add_callbacks(m_Core, m_Callbacks);

    // Silence instead of a sound card, nothing to ring with, no video, no IPv6 (Kamailio listens on
    // 127.0.0.1 only).
    const QString silence = m_Dir.filePath(QStringLiteral("silence.wav"));
    if (Vorn::Sip::Core::writeSilence(silence))
        linphone_core_set_play_file(m_Core, silence.toUtf8().constData());
    linphone_core_set_use_files(m_Core, TRUE);
    linphone_core_set_ring(m_Core, nullptr);
    linphone_core_set_ringback(m_Core, nullptr);
    linphone_core_enable_video_capture(m_Core, FALSE);
    linphone_core_enable_video_display(m_Core, FALSE);
    linphone_core_enable_ipv6(m_Core, FALSE);
    LinphoneTransports* transports = linphone_factory_create_transports(factory);
    linphone_transports_set_udp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tcp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tls_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_core_set_transports(m_Core, transports);
    linphone_transports_unref(transports);
    linphone_core_start(m_Core);

    connect(&m_Iteration, &QTimer::timeout, this, &SipPeer::iterate);
    m_Iteration.start(IterationInterval);
}

SipPeer::~SipPeer()
{
    m_Iteration.stop();
    if (m_Call)
        linphone_call_unref(m_Call);
    m_Call = nullptr;
    linphone_core_remove_callbacks(m_Core, m_Callbacks);
    linphone_core_cbs_unref(m_Callbacks);
    linphone_core_stop(m_Core);
    linphone_core_unref(m_Core);
}

void SipPeer::signIn(const Account& account)
{
    LinphoneFactory* factory = linphone_factory_get();
    if (!account.caCertificateFile.isEmpty()) {
        linphone_core_set_root_ca(m_Core, account.caCertificateFile.toUtf8().constData());
        linphone_core_verify_server_certificates(m_Core, TRUE);
        linphone_core_verify_server_cn(m_Core, TRUE);
    }
    LinphoneAuthInfo* authentication = linphone_factory_create_auth_info(factory, account.user.toUtf8().constData(),
        nullptr, account.password.toUtf8().constData(), nullptr, nullptr, account.domain.toUtf8().constData());
    linphone_core_add_auth_info(m_Core, authentication);
    linphone_auth_info_unref(authentication);

    LinphoneAccountParams* params = linphone_core_create_account_params(m_Core);
    const QByteArray identity = QStringLiteral("sip:%1@%2").arg(account.user, account.domain).toUtf8();
    LinphoneAddress* identityAddress = linphone_factory_create_address(factory, identity.constData());
    linphone_account_params_set_identity_address(params, identityAddress);
    linphone_address_unref(identityAddress);
    linphone_account_params_set_server_addr(params, account.registrar.toUtf8().constData());
    linphone_account_params_set_outbound_proxy_enabled(params, TRUE);
    linphone_account_params_set_register_enabled(params, TRUE);
    LinphoneAccount* created = linphone_core_create_account(m_Core, params);
    linphone_account_params_unref(params);
    linphone_core_add_account(m_Core, created);
    linphone_core_set_default_account(m_Core, created);
    linphone_account_unref(created);
}

bool SipPeer::call(const QString& address)
{
    LinphoneCall* call = linphone_core_invite(m_Core, address.toUtf8().constData());
    return call != nullptr;
}

bool SipPeer::answer()
{
    return m_Call && linphone_call_accept(m_Call) == 0;
}

bool SipPeer::hangUp()
{
    return m_Call && linphone_call_terminate(m_Call) == 0;
}

bool SipPeer::decline(int status)
{
    LinphoneReason reason = LinphoneReasonDeclined;
    if (status == 486)
        reason = LinphoneReasonBusy;
    else if (status == 480)
        reason = LinphoneReasonTemporarilyUnavailable;
    return m_Call && linphone_call_decline(m_Call, reason) == 0;
}

bool SipPeer::hold()
{
    return m_Call && linphone_call_pause(m_Call) == 0;
}

bool SipPeer::resume()
{
    return m_Call && linphone_call_resume(m_Call) == 0;
}

quint64 SipPeer::audioPacketsReceived() const
{
    LinphoneCallStats* stats = m_Call ? linphone_call_get_audio_stats(m_Call) : nullptr;
    if (!stats)
        return 0;
    const rtp_stats_t* rtp = linphone_call_stats_get_rtp_stats(stats);
    const quint64 received = rtp ? rtp->packet_recv : 0;
    linphone_call_stats_unref(stats);
    return received;
}

void SipPeer::onDtmfReceived(LinphoneCall* call, int dtmf)
{
    if (call == m_Call)
        m_Tones += QChar(dtmf);
}

void SipPeer::onRegistrationStateChanged(LinphoneAccount* account, int state)
{
    const auto linphoneState = LinphoneRegistrationState(state);
    m_Registration = registrationOf(linphoneState);
    if (linphoneState == LinphoneRegistrationFailed)
        m_RegistrationRefusal = linphone_error_info_get_protocol_code(linphone_account_get_error_info(account));
    emit registrationChanged(m_Registration);
}

void SipPeer::onCallStateChanged(LinphoneCall* call, int state)
{
    const auto linphoneState = LinphoneCallState(state);
    if (linphoneState == LinphoneCallStateIncomingReceived || linphoneState == LinphoneCallStateOutgoingInit) {
        if (m_Call)
            linphone_call_unref(m_Call);
        m_Call = linphone_call_ref(call);
        m_CallStates.clear();
        m_CallEndStatus = 0;
        m_Tones.clear();
        m_RemoteAddress = takeString(linphone_address_as_string_uri_only(linphone_call_get_remote_address(call)));
    }
    if (call != m_Call)
        return;
    if (linphoneState == LinphoneCallStateError || linphoneState == LinphoneCallStateEnd)
        m_CallEndStatus = linphone_error_info_get_protocol_code(linphone_call_get_error_info(call));
    m_CallState = callStateOf(linphoneState);
    m_CallStates << m_CallState;
    if (linphoneState == LinphoneCallStateReleased) {
        linphone_call_unref(m_Call);
        m_Call = nullptr;
    }
    emit callStateChanged(m_CallState);
}

void SipPeer::iterate()
{
    linphone_core_iterate(m_Core);
}
