/*
 * Drives a liblinphone core as the far end of a SIP conversation: it registers an account, makes
 * and takes calls, and sends presence-style events. Requests go straight to the core and report
 * whether they could be issued. What becomes of them arrives later through the core's signals,
 * whose handlers update the stored states and then emit the peer's own. The call methods share
 * m_Call, the latest call, which onCallStateChanged sets when a call begins and clears when it is
 * released. Encryption and video are therefore set up before the call they should shape.
 */
#include "support/sip_peer.h"

#include "vorn/sip/core.h"

#include <bctoolbox/port.h>
#include <linphone/api/c-content.h>
#include <linphone/core.h>
#include <linphone/event.h>
#include <linphone/factory.h>
#include <mediastreamer2/mediastream.h>
#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/mswebcam.h>

namespace {

// Takes over a string the library allocated: the text is copied first, then given back to the
// library's own allocator. The pointer must not be used afterwards.
QString takeString(char* text)
{
    const QString result = QString::fromUtf8(text);
    bctbx_free(text);
    return result;
}

// States without a counterpart become Other. OutgoingInit is one of them, so the recorded history
// of an outgoing call begins with Other, before OutgoingProgress.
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

Vorn::Sip::Core::Options coreOptions(const QString& playFile, const QString& recordFile)
{
    Vorn::Sip::Core::Options options;
    // Loopback only, for signalling and media alike; files instead of sound devices.
    options.bindAddress = QStringLiteral("127.0.0.1");
    options.mediaFiles = true;
    options.playFile = playFile;
    options.recordFile = recordFile;
    return options;
}

} // namespace

// m_Core is borrowed from m_Sip and not owned, so m_Sip has to be initialised first and outlive
// each use of it.
SipPeer::SipPeer(const QString& playFile, const QString& recordFile, QObject* parent)
    : QObject(parent)
    , m_Sip(std::make_unique<Vorn::Sip::Core>(coreOptions(playFile, recordFile), nullptr))
    , m_Core(m_Sip->core())
{
    connect(m_Sip.get(), &Vorn::Sip::Core::registrationChanged, this, &SipPeer::onRegistrationStateChanged);
    connect(m_Sip.get(), &Vorn::Sip::Core::callStateChanged, this, &SipPeer::onCallStateChanged);
    connect(m_Sip.get(), &Vorn::Sip::Core::dtmfReceived, this, &SipPeer::onDtmfReceived);
    // The state is that of the call the transfer made at the other party, told through this one.
    // The call it belongs to is not checked, so one transfer is followed at a time.
    connect(m_Sip.get(), &Vorn::Sip::Core::transferStateChanged, this,
        [this](LinphoneCall*, int state) { m_TransferState = callStateOf(LinphoneCallState(state)); });
}

SipPeer::~SipPeer()
{
    // The body runs before the members are destroyed, so these references are given back while
    // m_Sip still keeps the core alive. m_Call is null here if the last call was already released.
    if (m_Call)
        linphone_call_unref(m_Call);
    for (LinphoneEvent* event : qAsConst(m_Events))
        linphone_event_unref(event);
}

namespace {

// Splits the type at its first slash: "application/pidf+xml" gives "application" and "pidf+xml".
// The type must contain one. The body goes in with its length, so it may hold zero bytes. The
// caller owns the returned reference.
LinphoneContent* contentOf(LinphoneCore* core, const QByteArray& type, const QByteArray& body)
{
    LinphoneContent* content = linphone_core_create_content(core);
    const int slash = type.indexOf('/');
    linphone_content_set_type(content, type.left(slash).constData());
    linphone_content_set_subtype(content, type.mid(slash + 1).constData());
    linphone_content_set_buffer(content, reinterpret_cast<const uint8_t*>(body.constData()), size_t(body.size()));
    return content;
}

// The RTP packets the stream of these statistics received; takes the statistics' reference.
quint64 packetsReceived(LinphoneCallStats* stats)
{
    if (!stats)
        return 0;
    // The counters belong to the statistics object, so the number is copied out before the
    // reference is dropped.
    const rtp_stats_t* rtp = linphone_call_stats_get_rtp_stats(stats);
    const quint64 received = rtp ? rtp->packet_recv : 0;
    linphone_call_stats_unref(stats);
    return received;
}

} // namespace

// True means that the request was sent, not that the server accepted it. The publication asks for
// a lifetime of 600 seconds.
bool SipPeer::publish(const QString& resource, const QByteArray& event, const QByteArray& type, const QByteArray& body)
{
    LinphoneAddress* address = linphone_core_create_address(m_Core, resource.toUtf8().constData());
    if (!address)
        return false;
    LinphoneEvent* published = linphone_core_create_publish(m_Core, address, event.constData(), 600);
    linphone_address_unref(address);
    if (!published)
        return false;
    // Kept before sending and whether or not that succeeds: the destructor releases the reference,
    // so the event lives as long as the peer.
    m_Events.append(published);
    LinphoneContent* content = contentOf(m_Core, type, body);
    const bool sent = linphone_event_send_publish(published, content) == 0;
    linphone_content_unref(content);
    return sent;
}

// Sends a NOTIFY outside any subscription. As in publish(), the event is kept until the
// destructor, and true says nothing about the receiver's answer.
bool SipPeer::notifyUnasked(
    const QString& address, const QByteArray& event, const QByteArray& type, const QByteArray& body)
{
    LinphoneAddress* to = linphone_core_create_address(m_Core, address.toUtf8().constData());
    if (!to)
        return false;
    LinphoneEvent* notification = linphone_core_create_notify(m_Core, to, event.constData());
    linphone_address_unref(to);
    if (!notification)
        return false;
    m_Events.append(notification);
    LinphoneContent* content = contentOf(m_Core, type, body);
    const bool sent = linphone_event_notify(notification, content) == 0;
    linphone_content_unref(content);
    return sent;
}

// Returns before the registrar has answered; the outcome comes through onRegistrationStateChanged.
// Certificates and credentials go in first, because adding an account with registration enabled
// makes the core register it.
void SipPeer::signIn(const Account& account)
{
    LinphoneFactory* factory = linphone_factory_get();
    // Without a certificate file the core's verification settings stay as they were.
    if (!account.caCertificateFile.isEmpty()) {
        linphone_core_set_root_ca(m_Core, account.caCertificateFile.toUtf8().constData());
        linphone_core_verify_server_certificates(m_Core, TRUE);
        linphone_core_verify_server_cn(m_Core, TRUE);
    }
    // The null arguments are the separate authentication user id, the precomputed hash and the
    // realm. With no realm named, the password is not bound to the one the server will announce.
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
    // Sends the account's other requests, calls included, by way of the registrar address too,
    // instead of resolving the domain.
    linphone_account_params_set_outbound_proxy_enabled(params, TRUE);
    linphone_account_params_set_register_enabled(params, TRUE);
    LinphoneAccount* created = linphone_core_create_account(m_Core, params);
    linphone_account_params_unref(params);
    linphone_core_add_account(m_Core, created);
    linphone_core_set_default_account(m_Core, created);
    // Drops the reference from creation; the core holds its own since the account was added.
    linphone_account_unref(created);
}

// The returned call is only tested for null. m_Call is set by onCallStateChanged when the core
// reports OutgoingInit.
bool SipPeer::call(const QString& address)
{
    LinphoneCallParams* params = linphone_core_create_call_params(m_Core, nullptr);
    linphone_call_params_enable_video(params, m_Video);
    LinphoneCall* call = linphone_core_invite_with_params(m_Core, address.toUtf8().constData(), params);
    linphone_call_params_unref(params);
    return call != nullptr;
}

bool SipPeer::answer()
{
    if (!m_Call)
        return false;
    // Parameters made from the waiting call start from what it offers; only video is then set, to
    // the last setVideo() choice.
    LinphoneCallParams* params = linphone_core_create_call_params(m_Core, m_Call);
    linphone_call_params_enable_video(params, m_Video);
    const bool answered = linphone_call_accept_with_params(m_Call, params) == 0;
    linphone_call_params_unref(params);
    return answered;
}

// The media engine's moving test pattern, as its camera manager names it.
const char* const SipPeer::SyntheticCamera = "Mire: Mire (synthetic moving picture)";
// The media engine's camera that sends one fixed picture; setVideo() says which.
const char* const SipPeer::StillPicture = "StaticImage: Static picture";

// Sets what later call() and answer() use. A call under way keeps its video until
// updateCallVideo(). Turning video off leaves the chosen camera as it is.
void SipPeer::setVideo(bool video, const char* cameraSize, bool still)
{
    m_Video = video;
    // Video the user offers in a call under way is taken.
    LinphoneVideoActivationPolicy* policy = linphone_factory_create_video_activation_policy(linphone_factory_get());
    linphone_video_activation_policy_set_automatically_accept(policy, video);
    linphone_core_set_video_activation_policy(m_Core, policy);
    linphone_video_activation_policy_unref(policy);
    if (!video)
        return;
    if (!still) {
        useSyntheticCamera(m_Core, cameraSize);
        return;
    }
    linphone_core_set_preferred_video_definition_by_name(m_Core, cameraSize);
    // The library looks for its picture among a softphone's files, which are not installed here
    // (it would send black): the media engine's own copy.
    linphone_core_set_static_picture(m_Core, "/usr/share/mediastreamer2/images/nowebcamCIF.jpg");
    linphone_core_set_video_device(m_Core, StillPicture);
}

// Works on the core passed in and touches no member, so it can also prepare a core that is not a
// peer's.
bool SipPeer::useSyntheticCamera(LinphoneCore* core, const char* size)
{
    linphone_core_set_preferred_video_definition_by_name(core, size);
    MSWebCamManager* cameras = ms_factory_get_web_cam_manager(linphone_core_get_ms_factory(core));
    // The engine lists its pattern only in its debug mode: added by hand, first, so that it is also
    // the default camera (the one a core whose user chose none takes).
    if (!ms_web_cam_manager_get_cam(cameras, SyntheticCamera)) {
        // Named by the pattern itself as it is made.
        ms_web_cam_manager_prepend_cam(cameras, ms_web_cam_new(ms_mire_webcam_desc_get()));
    }
    // Looks the camera up again, so that a pattern that registered under another name gives false
    // instead of selecting a device that does not exist.
    return ms_web_cam_manager_get_cam(cameras, SyntheticCamera)
        && linphone_core_set_video_device(core, SyntheticCamera) == 0;
}

// Offers the change within the running call. m_Video stays as it is, so the next call still
// follows setVideo().
bool SipPeer::updateCallVideo(bool video)
{
    if (!m_Call)
        return false;
    LinphoneCallParams* params = linphone_core_create_call_params(m_Core, m_Call);
    linphone_call_params_enable_video(params, video);
    const bool sent = linphone_call_update(m_Call, params) == 0;
    linphone_call_params_unref(params);
    return sent;
}

// Reads the parameters now in force, so video that was offered but refused counts as none.
bool SipPeer::callHasVideo() const
{
    const LinphoneCallParams* params = m_Call ? linphone_call_get_current_params(m_Call) : nullptr;
    return params && linphone_call_params_video_enabled(params);
}

// An invalid size means no call or no received picture size known yet.
QSize SipPeer::receivedVideoSize() const
{
    const LinphoneCallParams* params = m_Call ? linphone_call_get_current_params(m_Call) : nullptr;
    const LinphoneVideoDefinition* size = params ? linphone_call_params_get_received_video_definition(params) : nullptr;
    if (!size || linphone_video_definition_is_undefined(size))
        return QSize();
    return QSize(int(linphone_video_definition_get_width(size)), int(linphone_video_definition_get_height(size)));
}

quint64 SipPeer::videoPacketsReceived() const
{
    return packetsReceived(m_Call ? linphone_call_get_video_stats(m_Call) : nullptr);
}

bool SipPeer::hangUp()
{
    return m_Call && linphone_call_terminate(m_Call) == 0;
}

// Hands the other party over to the address without calling it first. The address is made before
// the check for a call, so the failing path has to release it.
bool SipPeer::transfer(const QString& address)
{
    LinphoneAddress* target = linphone_core_create_address(m_Core, address.toUtf8().constData());
    if (!m_Call || !target) {
        if (target)
            linphone_address_unref(target);
        return false;
    }
    // Forgets the outcome of an earlier transfer. Done before sending, so that it cannot overwrite
    // a state reported for this one.
    m_TransferState = CallState::Other;
    const bool sent = linphone_call_transfer_to(m_Call, target) == 0;
    linphone_address_unref(target);
    return sent;
}

// 486 and 480 have reasons of their own; another status, such as 404, is sent as a plain decline.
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

// The two SRTP choices both offer encryption; SrtpMandatory also refuses a call that would go
// without it.
void SipPeer::setEncryption(Encryption encryption)
{
    linphone_core_set_media_encryption(
        m_Core, encryption == Encryption::None ? LinphoneMediaEncryptionNone : LinphoneMediaEncryptionSRTP);
    linphone_core_set_media_encryption_mandatory(m_Core, encryption == Encryption::SrtpMandatory);
}

// Tells about SRTP alone: a call encrypted by another scheme gives false.
bool SipPeer::callEncrypted() const
{
    const LinphoneCallParams* params = m_Call ? linphone_call_get_current_params(m_Call) : nullptr;
    return params && linphone_call_params_get_media_encryption(params) == LinphoneMediaEncryptionSRTP;
}

quint64 SipPeer::audioPacketsReceived() const
{
    return packetsReceived(m_Call ? linphone_call_get_audio_stats(m_Call) : nullptr);
}

// The tone arrives as a character code: 53 appends "5". Tones of a call other than the current one
// are dropped.
void SipPeer::onDtmfReceived(LinphoneCall* call, int dtmf)
{
    if (call == m_Call)
        m_Tones += QChar(dtmf);
}

void SipPeer::onRegistrationStateChanged(LinphoneAccount* account, int state)
{
    const auto linphoneState = LinphoneRegistrationState(state);
    m_Registration = registrationOf(linphoneState);
    // Holds the SIP status of the latest failure, such as 403. A later success does not clear it
    // here, so read it together with the state.
    if (linphoneState == LinphoneRegistrationFailed)
        m_RegistrationRefusal = linphone_error_info_get_protocol_code(linphone_account_get_error_info(account));
    emit registrationChanged(m_Registration);
}

void SipPeer::onCallStateChanged(LinphoneCall* call, int state)
{
    const auto linphoneState = LinphoneCallState(state);
    // A new call takes the place of the current one even if that still runs; the older call's
    // later states are then ignored below. The records are emptied so that they describe the new
    // call alone.
    if (linphoneState == LinphoneCallStateIncomingReceived || linphoneState == LinphoneCallStateOutgoingInit) {
        if (m_Call)
            linphone_call_unref(m_Call);
        // A reference of our own keeps the pointer valid until Released or the next call.
        m_Call = linphone_call_ref(call);
        m_CallStates.clear();
        m_CallEndStatus = 0;
        m_Tones.clear();
        m_RemoteAddress = takeString(linphone_address_as_string_uri_only(linphone_call_get_remote_address(call)));
    }
    if (call != m_Call)
        return;
    // For a call refused as busy this is 486. It is stored before the signal, so that a slot can
    // read it.
    if (linphoneState == LinphoneCallStateError || linphoneState == LinphoneCallStateEnd)
        m_CallEndStatus = linphone_error_info_get_protocol_code(linphone_call_get_error_info(call));
    m_CallState = callStateOf(linphoneState);
    m_CallStates << m_CallState;
    // The last state of a call. Clearing m_Call before the signal makes hangUp(), hold() and the
    // like return false from then on, while the state history, tones and end status stay readable
    // until the next call.
    if (linphoneState == LinphoneCallStateReleased) {
        linphone_call_unref(m_Call);
        m_Call = nullptr;
    }
    emit callStateChanged(m_CallState);
}
