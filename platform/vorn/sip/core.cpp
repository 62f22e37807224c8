#include "vorn/sip/core.h"

#include "vorn/sip/admission.h"
#include "vorn/sip/datagram_filter.h"
#include "vorn/sip/protocol_log.h"
#include "vorn/sip/request_gate.h"
#include "vorn/sip/sdes_profile.h"
#include "vorn/sip/socket_wake.h"
#include "vorn/sip/sound_devices.h"
#include "vorn/sip/video_display.h"
#include "zu/core/logging/logging.h"

#include <QDataStream>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <limits>

#include <linphone/api/c-content.h>
#include <linphone/core.h>
#include <linphone/factory.h>
#include <linphone/logging.h>

namespace Vorn::Sip {

namespace {

// What the library asks for: about 50 iterations a second.
constexpr int IterationInterval = 20;
// While a call is being set up or changed: each SIP message of it is taken up within a few
// milliseconds rather than up to one interval later, at each of the hops the set-up takes.
constexpr int BusyIterationInterval = 4;
// While every call is established, without video, and the SIP messages that could change one come
// over the watched UDP socket (SocketWake, which iterates as each arrives): the timer then only
// serves the library's own timers and the media's events (tones received, statistics), for a
// tenth of a second's delay at most, and wakes the GUI thread a fifth as often during a call.
constexpr int QuietIterationInterval = 100;

// A call between two steps of SIP signalling, whose next message should not wait.
bool inTransition(LinphoneCallState state)
{
    switch (state) {
    case LinphoneCallStateOutgoingInit:
    case LinphoneCallStateOutgoingProgress:
    case LinphoneCallStateOutgoingRinging:
    case LinphoneCallStateOutgoingEarlyMedia:
    case LinphoneCallStateIncomingReceived:
    case LinphoneCallStateIncomingEarlyMedia:
    case LinphoneCallStateConnected:
    case LinphoneCallStatePausing:
    case LinphoneCallStateResuming:
    case LinphoneCallStateReferred:
    case LinphoneCallStateUpdating:
    case LinphoneCallStateUpdatedByRemote:
    case LinphoneCallStateEarlyUpdating:
    case LinphoneCallStateEarlyUpdatedByRemote:
        return true;
    default:
        return false;
    }
}

// An audio call with its signalling at rest: streaming, or held by either side.
bool quiet(LinphoneCall* call)
{
    switch (linphone_call_get_state(call)) {
    case LinphoneCallStateStreamsRunning:
    case LinphoneCallStatePaused:
    case LinphoneCallStatePausedByRemote: {
        const LinphoneCallParams* params = linphone_call_get_current_params(call);
        return !params || !linphone_call_params_video_enabled(params);
    }
    default:
        return false;
    }
}

// Whether the core's account signals over UDP, the transport SocketWake watches.
bool signalsOverUdp(LinphoneCore* core)
{
    LinphoneAccount* account = linphone_core_get_default_account(core);
    const LinphoneAccountParams* params = account ? linphone_account_get_params(account) : nullptr;
    return params && linphone_account_params_get_transport(params) == LinphoneTransportUdp;
}

// Audio in 40 ms packets rather than the usual 20: half the packets, and with them half the
// encryption, system calls and network stack work a second of call costs, for 20 ms more delay.
// Asked of the other side in the offer; what it asks for itself is what it gets.
constexpr int PacketTime = 40;
// A media port of -1: the system picks a free one.
constexpr int AnyFreePort = -1;

// The audio codecs in the order calls offer them: wideband G.722 first, for its sound at a fraction of
// Opus's processor time, then Opus, then the narrowband G.711 every SIP agent has; the library's
// others after them as it has them.
void orderAudioCodecs(LinphoneCore* core)
{
    static const char* const preferred[][2] = {{"G722", "8000"}, {"opus", "48000"}, {"PCMU", "8000"}, {"PCMA", "8000"}};
    bctbx_list_t* codecs = linphone_core_get_audio_payload_types(core);
    bctbx_list_t* ordered = nullptr;
    for (const auto& [mime, rate] : preferred) {
        for (bctbx_list_t* item = codecs; item; item = item->next) {
            auto* codec = static_cast<LinphonePayloadType*>(bctbx_list_get_data(item));
            if (codec && qstricmp(linphone_payload_type_get_mime_type(codec), mime) == 0
                && linphone_payload_type_get_clock_rate(codec) == QByteArray(rate).toInt()) {
                linphone_payload_type_enable(codec, TRUE);
                ordered = bctbx_list_append(ordered, codec);
                item->data = nullptr;
            }
        }
    }
    for (bctbx_list_t* item = codecs; item; item = item->next) {
        if (item->data)
            ordered = bctbx_list_append(ordered, item->data);
    }
    linphone_core_set_audio_payload_types(core, ordered);
    // Every codec moved over, each referenced once.
    bctbx_list_free_with_data(ordered, reinterpret_cast<bctbx_list_free_func>(linphone_payload_type_unref));
    bctbx_list_free(codecs);
}

QByteArray coreConfiguration(const Core::Options& options)
{
    // No conference event package (RFC 4575): the library parses a subscriber's address with a
    // grammar Debian does not ship and aborts the process, so another party's SUBSCRIBE to the
    // user's conference would end the program.
    QByteArray configuration = "[misc]\nconference_event_log_enabled=0\n";
    // None of the library's databases (its own call log, chat and contact store, ZRTP secrets): the
    // program keeps its own history, calls use SDES keys, and the library wrote and synced them on
    // the main thread at each call's start and end, in the middle of the set-up.
    configuration += "[storage]\nuri=null\ncall_logs_db_uri=null\nzrtp_secrets_db_uri=null\n";
    if (!options.bindAddress.isEmpty()) {
        const QByteArray address = options.bindAddress.toUtf8();
        configuration += "[sip]\nbind_address=" + address + "\n[rtp]\nbind_address=" + address + "\n";
    }
    return configuration;
}

} // namespace

struct CoreCallbacks
{
    static Core* coreOf(LinphoneCore* core)
    {
        return static_cast<Core*>(linphone_core_cbs_get_user_data(linphone_core_get_current_callbacks(core)));
    }

    static void cbRegistrationStateChanged(
        LinphoneCore* core, LinphoneAccount* account, LinphoneRegistrationState state, const char*)
    {
        emit coreOf(core)->registrationChanged(account, int(state));
    }

    static void cbCallStateChanged(LinphoneCore* core, LinphoneCall* call, LinphoneCallState state, const char*)
    {
        Core* self = coreOf(core);
        self->paceIteration();
        emit self->callStateChanged(call, int(state));
    }

    static void cbDtmfReceived(LinphoneCore* core, LinphoneCall* call, int dtmf)
    {
        emit coreOf(core)->dtmfReceived(call, dtmf);
    }

    static void cbTransferStateChanged(LinphoneCore* core, LinphoneCall* call, LinphoneCallState state)
    {
        emit coreOf(core)->transferStateChanged(call, int(state));
    }

    static void cbSubscriptionStateChanged(LinphoneCore* core, LinphoneEvent* event, LinphoneSubscriptionState state)
    {
        emit coreOf(core)->subscriptionStateChanged(event, int(state));
    }

    static void cbNotifyReceived(LinphoneCore* core, LinphoneEvent* event, const char*, const LinphoneContent* body)
    {
        QByteArray data;
        if (body && linphone_content_get_buffer(body))
            data = QByteArray(reinterpret_cast<const char*>(linphone_content_get_buffer(body)),
                int(qMin<size_t>(linphone_content_get_size(body), size_t(std::numeric_limits<int>::max()))));
        emit coreOf(core)->notifyReceived(event, data);
    }
};

Core::Core(const Options& options, QObject* parent)
    : QObject(parent)
    , m_Registrar(options.registrar.has_value())
{
    LinphoneFactory* factory = linphone_factory_get();
    linphone_logging_service_set_log_level(linphone_logging_service_get(), LinphoneLogLevelError);
    ProtocolLog::tapTheLibrary();
    // The factory's directories are read as a core is made: each core's are its own. The library
    // appends file names to them as they are, so each ends with a separator.
    const QByteArray dir = (m_Dir.path() + QLatin1Char('/')).toUtf8();
    linphone_factory_set_config_dir(factory, dir.constData());
    linphone_factory_set_data_dir(factory, dir.constData());
    linphone_factory_set_download_dir(factory, dir.constData());
    const QString configurationFile = m_Dir.filePath(QStringLiteral("linphonerc"));
    QFile file(configurationFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(coreConfiguration(options)) < 0) {
        ZU_LOG_ERROR << "SIP: no configuration file for the core in " << m_Dir.path();
        return;
    }
    file.close();
    m_Core = linphone_factory_create_core_3(factory, configurationFile.toUtf8().constData(), nullptr, nullptr);
    if (!m_Core) {
        ZU_LOG_ERROR << "SIP: the library made no core";
        return;
    }
    // Before anything arrives: what the program does not carry never reaches the library.
    m_Admission = std::make_unique<Admission>();
    m_Gate = std::make_unique<RequestGate>(m_Core);
    m_Gate->setScreen(
        [admission = m_Admission.get()](const RequestGate::Request& request) { return admission->screen(request); });
    m_Gate->setSdpReading([](const QByteArray& sdp) { return SdesProfile::keysOnSecureProfile(sdp); });
    m_Gate->setRegistering([core = m_Core] {
        LinphoneAccount* account = linphone_core_get_default_account(core);
        return account && linphone_account_get_state(account) == LinphoneRegistrationProgress;
    });
    // Nothing carries chat over SIP here; its storage is off too (null).
    linphone_core_disable_chat(m_Core, LinphoneReasonNotImplemented);
    m_Callbacks = linphone_factory_create_core_cbs(factory);
    linphone_core_cbs_set_user_data(m_Callbacks, this);
    linphone_core_cbs_set_account_registration_state_changed(m_Callbacks, &CoreCallbacks::cbRegistrationStateChanged);
    linphone_core_cbs_set_call_state_changed(m_Callbacks, &CoreCallbacks::cbCallStateChanged);
    linphone_core_cbs_set_dtmf_received(m_Callbacks, &CoreCallbacks::cbDtmfReceived);
    linphone_core_cbs_set_transfer_state_changed(m_Callbacks, &CoreCallbacks::cbTransferStateChanged);
    linphone_core_cbs_set_subscription_state_changed(m_Callbacks, &CoreCallbacks::cbSubscriptionStateChanged);
    linphone_core_cbs_set_notify_received(m_Callbacks, &CoreCallbacks::cbNotifyReceived);
    linphone_core_add_callbacks(m_Core, m_Callbacks);

    // Video only where a call asks for it (its parameters): never offered or taken by itself.
    LinphoneVideoActivationPolicy* policy = linphone_factory_create_video_activation_policy(factory);
    linphone_video_activation_policy_set_automatically_initiate(policy, FALSE);
    linphone_video_activation_policy_set_automatically_accept(policy, FALSE);
    linphone_core_set_video_activation_policy(m_Core, policy);
    linphone_video_activation_policy_unref(policy);
    linphone_core_enable_video_capture(m_Core, TRUE);
    linphone_core_enable_video_display(m_Core, TRUE);
    linphone_core_enable_self_view(m_Core, TRUE);
    // Pictures keep the size the user chose: the library's own presets move it with the bitrate it
    // measures (from 176 x 144 to 1280 x 720 within a minute on loopback); this one adapts the
    // bitrate only.
    linphone_core_set_video_preset(m_Core, "custom");
    VideoDisplay::install(m_Core);
    // Bound to an IPv4 address, the core has no IPv6 to offer.
    if (QHostAddress(options.bindAddress).protocol() == QAbstractSocket::IPv4Protocol)
        linphone_core_enable_ipv6(m_Core, FALSE);
    // Ports the system picks: at the library's fixed default, a second agent on the same machine
    // shares the port and takes this one's incoming audio.
    linphone_core_set_audio_port(m_Core, AnyFreePort);
    linphone_core_set_video_port(m_Core, AnyFreePort);
    trustQtsAuthorities();
    // SRTP with keys in the SDP (SDES) whenever the other side takes it: offered on the secure profile,
    // not required (a side that refuses it is offered plain RTP again, and still gets a call),
    // accepted when offered.
    linphone_core_set_media_encryption(m_Core, LinphoneMediaEncryptionSRTP);
    linphone_core_set_media_encryption_mandatory(m_Core, FALSE);
    orderAudioCodecs(m_Core);
    linphone_core_set_download_ptime(m_Core, PacketTime);
    linphone_core_set_upload_ptime(m_Core, PacketTime);
    // Tones travel in the media as RTP events (RFC 4733), not as SIP INFO.
    linphone_core_set_use_rfc2833_for_dtmf(m_Core, TRUE);
    linphone_core_set_use_info_for_dtmf(m_Core, FALSE);
    setTransports(options);
    if (options.beforeStart)
        options.beforeStart(m_Core);
    m_DefaultVideoSize = linphone_video_definition_clone(linphone_core_get_preferred_video_definition(m_Core));
    if (!options.stillPicture.isEmpty())
        linphone_core_set_static_picture(m_Core, options.stillPicture.toUtf8().constData());
    if (const char* picture = linphone_core_get_static_picture(m_Core))
        m_StillPicture = QString::fromUtf8(picture);
    // After a test's own sound cards came in.
    const bool nullDevice = !options.mediaFiles && !useSoundDevices(options);
    if (options.mediaFiles || nullDevice) {
        QString play = options.playFile;
        if (play.isEmpty()) {
            play = m_Dir.filePath(QStringLiteral("silence.wav"));
            writeSilence(play);
        }
        linphone_core_set_play_file(m_Core, play.toUtf8().constData());
        if (!options.recordFile.isEmpty() && !nullDevice)
            linphone_core_set_record_file(m_Core, options.recordFile.toUtf8().constData());
        linphone_core_set_use_files(m_Core, TRUE);
        linphone_core_set_ring(m_Core, nullptr);
        linphone_core_set_ringback(m_Core, nullptr);
    }
    linphone_core_start(m_Core);
    // Before the first turn reads anything.
    if (options.registrar && options.registrar->transport == LoginAddress::Transport::Udp) {
        m_Filter = std::make_unique<DatagramFilter>(m_Core, options.registrar->addresses);
        connect(this, &Core::registrationChanged, this, [this] { m_Filter->keep(); });
    }
    m_Wake = std::make_unique<SocketWake>(m_Core, [this] { iterate(); });

    connect(&m_Iteration, &QTimer::timeout, this, &Core::iterate);
    m_Iteration.start(IterationInterval);
}

Core::~Core()
{
    m_Iteration.stop();
    m_Wake.reset();
    if (!m_Core)
        return;
    linphone_core_remove_callbacks(m_Core, m_Callbacks);
    linphone_core_cbs_unref(m_Callbacks);
    linphone_core_stop(m_Core);
    linphone_core_unref(m_Core);
    linphone_video_definition_unref(m_DefaultVideoSize);
}

void Core::setTransports(const Options& options)
{
    // A port of the system's choice; an account's other transports off, and no listening socket for
    // the connected ones: the registrar's requests come over the connection the core opened.
    int udp = LC_SIP_TRANSPORT_RANDOM;
    int tcp = LC_SIP_TRANSPORT_RANDOM;
    int tls = LC_SIP_TRANSPORT_RANDOM;
    if (options.registrar) {
        const LoginAddress::Transport used = options.registrar->transport;
        udp = used == LoginAddress::Transport::Udp ? LC_SIP_TRANSPORT_RANDOM : LC_SIP_TRANSPORT_DISABLED;
        tcp = used == LoginAddress::Transport::Tcp ? LC_SIP_TRANSPORT_DONTBIND : LC_SIP_TRANSPORT_DISABLED;
        tls = used == LoginAddress::Transport::Tls ? LC_SIP_TRANSPORT_DONTBIND : LC_SIP_TRANSPORT_DISABLED;
    }
    LinphoneTransports* transports = linphone_factory_create_transports(linphone_factory_get());
    linphone_transports_set_udp_port(transports, udp);
    linphone_transports_set_tcp_port(transports, tcp);
    linphone_transports_set_tls_port(transports, tls);
    linphone_core_set_transports(m_Core, transports);
    linphone_transports_unref(transports);
}

bool Core::onlyFromRegistrar() const
{
    return m_Registrar && screensRequests() && (!m_Filter || m_Filter->isFiltering());
}

void Core::iterate()
{
    m_Gate->beforeIteration();
    linphone_core_iterate(m_Core);
}

LinphoneCall* Core::invite(const LinphoneAddress* address, const LinphoneCallParams* params)
{
    // The library holds the call under way as it places the next one; held before, its re-INVITE,
    // which goes to its other party, is no request of the new call's to carry credentials.
    LinphoneCall* current = linphone_core_get_current_call(m_Core);
    if (current && linphone_call_get_state(current) == LinphoneCallStateStreamsRunning)
        linphone_call_pause(current);
    LinphoneCall* call = nullptr;
    m_Gate->withCredentialsAhead([&] { call = linphone_core_invite_address_with_params(m_Core, address, params); });
    return call;
}

bool Core::screensRequests() const
{
    return m_Gate && m_Gate->isInstalled();
}

void Core::paceIteration()
{
    bool busy = false;
    bool allQuiet = true;
    const bctbx_list_t* calls = linphone_core_get_calls(m_Core);
    for (const bctbx_list_t* item = calls; item && !busy; item = item->next) {
        auto* call = static_cast<LinphoneCall*>(bctbx_list_get_data(item));
        busy = inTransition(linphone_call_get_state(call));
        allQuiet = allQuiet && quiet(call);
    }
    int interval = IterationInterval;
    if (busy)
        interval = BusyIterationInterval;
    else if (calls && allQuiet && signalsOverUdp(m_Core) && m_Wake && m_Wake->watching())
        interval = QuietIterationInterval;
    if (m_Iteration.interval() != interval)
        m_Iteration.setInterval(interval);
}

bool Core::hasCamera() const
{
    // The library's stand-in when there is no camera: a still picture of its own.
    const char* device = m_Core ? linphone_core_get_video_device(m_Core) : nullptr;
    return device && (m_CameraChosen || !QByteArray(device).startsWith("StaticImage:"));
}

void Core::setCamera(const QByteArray& id)
{
    m_CameraChosen = !id.isEmpty();
    linphone_core_set_video_device(m_Core, m_CameraChosen ? id.constData() : nullptr);
}

void Core::setVideoSize(int width, int height)
{
    LinphoneVideoDefinition* size = m_DefaultVideoSize;
    for (const bctbx_list_t* item = linphone_factory_get_supported_video_definitions(linphone_factory_get());
         item && size == m_DefaultVideoSize; item = item->next) {
        auto* known = static_cast<LinphoneVideoDefinition*>(bctbx_list_get_data(item));
        if (int(linphone_video_definition_get_width(known)) == width
            && int(linphone_video_definition_get_height(known)) == height)
            size = known;
    }
    if (!size)
        return;
    linphone_core_set_preferred_video_definition(m_Core, size);
    fitStillPicture(int(linphone_video_definition_get_width(size)), int(linphone_video_definition_get_height(size)));
}

void Core::fitStillPicture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    QImage picture(m_StillPicture);
    if (picture.isNull()) {
        picture = QImage(width, height, QImage::Format_RGB32);
        picture.fill(Qt::black);
    } else {
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QString path = m_Dir.filePath(QStringLiteral("still_%1x%2.jpg").arg(width).arg(height));
    if (!QFile::exists(path) && !picture.save(path, "JPEG")) {
        ZU_LOG_WARNING << "SIP: no still picture of " << width << "x" << height;
        return;
    }
    linphone_core_set_static_picture(m_Core, path.toUtf8().constData());
}

void Core::terminate(const QList<LinphoneCall*>& calls)
{
    for (LinphoneCall* call : calls)
        linphone_call_ref(call);
    for (LinphoneCall* call : calls) {
        linphone_call_terminate(call);
        linphone_call_unref(call);
    }
}

bool Core::writeSilence(const QString& path)
{
    // At the rate of the codec calls offer first (G.722 samples at 16 kHz): no resampling of it.
    constexpr quint32 rate = 16000;
    constexpr quint32 bytes = rate * 2 * 10;
    QByteArray wave;
    QDataStream out(&wave, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    // PCM, one channel, the rate, bytes a second, bytes a frame, bits a sample
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    wave.append(QByteArray(int(bytes), '\0'));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size();
}

bool Core::useSoundDevices(const Options& options)
{
    const SoundDevices devices(options.noSoundDevices ? QList<SoundDevices::Device>() : SoundDevices::of(m_Core));
    m_AvailableAudio = devices.available();
    if (devices.canPlay() && devices.canRecord())
        return true;
    ZU_LOG_WARNING << "SIP: no sound device to " << (devices.canPlay() ? "record from" : "play on")
                   << "; calls go without sound";
    return false;
}

void Core::trustQtsAuthorities()
{
    QByteArray authorities;
    for (const QSslCertificate& authority : QSslConfiguration::defaultConfiguration().caCertificates())
        authorities += authority.toPem();
    linphone_core_set_root_ca_data(m_Core, authorities.constData());
    linphone_core_verify_server_certificates(m_Core, TRUE);
    linphone_core_verify_server_cn(m_Core, TRUE);
}

} // namespace Vorn::Sip
