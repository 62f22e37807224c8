/*
 * Mirrors one call as the service reports it and turns the user's actions into requests. Reports
 * come in through apply(), which copies a record into the fields and signals what changed; actions
 * go out, nearly always through ask(), with the session id added, and leave the call's state
 * alone. Answering takes a detour through the controller, which may put it off until
 * cbCallConfirmed() runs. attach() has to come before any action, since without a channel requests
 * are dropped. end() is separate from apply() and finishes the call with closed().
 */
#include "vorn/media_engine/call_base_ptr.h"

#include "vorn/backend/call_record.h"
#include "vorn/backend/request.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/call_video.h"
#include "vorn/media_engine/spirit/media_handler.h"
#include "vorn/media_engine/webrtc/media_handler.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QDateTime>
#include <QRegularExpression>

namespace Vorn {
namespace MediaEngine {

namespace {

constexpr int TickMs = 1000;
const QString WebRtcEngine = QStringLiteral("webrtc");

// A party's address as a SIP address: IM addresses and SIP addresses as they are, telephone
// numbers as the user part of an address of the telephone network.
Zu::Sip::UriPtr addressUri(const QString& address, const QString& displayName = QString())
{
    // Blank input gives a null pointer, so callers can tell a missing party from one with an
    // address.
    if (address.trimmed().isEmpty())
        return Zu::Sip::UriPtr();
    Zu::Sip::Uri* uri = nullptr;
    if (address.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive))
        uri = Zu::Sip::Uri::parse(address);
    else if (address.contains(QLatin1Char('@')))
        uri = Zu::Sip::Uri::parse(QStringLiteral("sip:") + address);
    // Reached by plain numbers and by addresses the parser returned nothing for. Separators go
    // first, so "(555) 010-2000" gets the user part 5550102000.
    if (!uri) {
        static const QRegularExpression separators(QStringLiteral("[\\s()./-]"));
        QString number = address;
        number.remove(separators);
        uri = Zu::Sip::Uri::parse(QStringLiteral("sip:%1@phone.invalid").arg(number));
    }
    if (uri && !displayName.isEmpty())
        uri->setDisplayName(displayName);
    return Zu::Sip::UriPtr(uri);
}

} // namespace

// A Spirit handler is made at once so that getMediaHandler() has something to return before the
// first report; apply() swaps it when a record names the other engine. The tick timer is only set
// up here and starts in updateTicking().
CallBasePtr::CallBasePtr(int type, int callState, QObject* parent)
    : QObject(parent)
    , RefCountable("Vorn::MediaEngine::CallBasePtr", false)
    , m_Type(type)
    , m_CallState(callState)
    , m_MediaHandler(new Spirit::MediaHandler(this))
{
    m_Tick.setInterval(TickMs);
    connect(&m_Tick, &QTimer::timeout, this, &CallBasePtr::timerChanged);
    // The pictures that go to the windows the call is given.
    m_Video = CallVideo::follow(this);
}

CallBasePtr::~CallBasePtr() = default;

bool CallBasePtr::hasVideo() const
{
    // Type, call state or video state is enough by itself: an AudioCall whose m_VideoState is
    // Connected counts as video. Video states share the CallState numbers, which is why Connected
    // fits both fields.
    return m_Type == VideoCall || m_Type == ConferenceVideoCall || m_Type == VideoShareSending
        || m_Type == VideoShareReceiving || m_CallState == ConnectedVideo || m_CallState == CallingVideo
        || m_CallState == IncomingVideo || m_VideoState == Connected;
}

bool CallBasePtr::isConferenceCall() const
{
    // Having participants makes a call a conference even when its type is still AudioCall.
    return m_Type == AudioConference || m_Type == ConferenceVideoCall || m_Type == ConferencePhoneCall
        || !m_Participants.isEmpty();
}

bool CallBasePtr::isEstablished() const
{
    return m_CallState == Connected || m_CallState == ConnectedVideo || m_CallState == Held
        || m_CallState == OnHoldByPeer;
}

void CallBasePtr::setCallState(int callState)
{
    if (m_CallState == callState)
        return;
    m_CallState = callState;
    updateTicking();
    emit callStateChanged();
}

QTime CallBasePtr::timer() const
{
    if (m_ConnectedAt <= 0)
        return QTime();
    // The clamp covers a connect time that lies ahead of the local clock. The remainder keeps the
    // value within one day, so it fits an int and a QTime: after 25 hours, 90,000,000 ms leaves
    // 3,600,000 and the timer shows 01:00:00.
    const qint64 elapsed = qMax<qint64>(0, QDateTime::currentMSecsSinceEpoch() - m_ConnectedAt);
    return QTime(0, 0).addMSecs(int(elapsed % (24 * 3600 * 1000)));
}

void CallBasePtr::setSessionLost(bool lost)
{
    if (m_SessionLost == lost)
        return;
    m_SessionLost = lost;
    emit sessionLostChanged();
}

Zu::Sip::UriPtr CallBasePtr::getFromUri() const
{
    return addressUri(m_Address, m_RemoteName);
}

Zu::Sip::UriPtr CallBasePtr::getTransferredUri() const
{
    return addressUri(m_TransferredFrom);
}

QList<Zu::Sip::UriPtr> CallBasePtr::getAlternativeIdentities() const
{
    // The service names each party by one address only.
    return {};
}

Zu::Sip::UriPtr CallBasePtr::getConferenceUri() const
{
    return isConferenceCall() ? addressUri(m_Address) : Zu::Sip::UriPtr();
}

Zu::Sip::UriPtr CallBasePtr::getExecutiveUri() const
{
    return addressUri(m_Executive);
}

QString CallBasePtr::executiveName() const
{
    if (!isExecutiveCall())
        return QString();
    if (!m_ExecutiveName.isEmpty())
        return m_ExecutiveName;
    const Zu::Sip::UriPtr uri = getExecutiveUri();
    // The fallback is the user part of the address, which for a plain number is the number without
    // its separators.
    return uri.Raw() ? uri.Raw()->user() : QString();
}

void CallBasePtr::setExecutiveName(const QString& name)
{
    if (m_ExecutiveName == name)
        return;
    m_ExecutiveName = name;
    emit executiveChanged();
}

void CallBasePtr::setDisplayName(const QString& name)
{
    if (m_DisplayName == name)
        return;
    m_DisplayName = name;
    emit displayNameChanged();
}

void CallBasePtr::setRemoteVideoWindow(const QVariant& windowId, bool attach)
{
    // Detaching ignores windowId and stores an empty value, so detaching twice emits only once.
    const QVariant window = attach ? windowId : QVariant();
    if (m_RemoteWindow == window)
        return;
    m_RemoteWindow = window;
    emit videoWindowsChanged();
}

void CallBasePtr::setPreviewVideoWindow(const QVariant& windowId)
{
    if (m_PreviewWindow == windowId)
        return;
    m_PreviewWindow = windowId;
    emit videoWindowsChanged();
}

bool CallBasePtr::isLocalVideoActive() const
{
    // The size alone does not tell: apply() leaves it in place when the video ends, so the state
    // is checked too.
    return m_VideoState == Connected && m_LocalVideoSize.isValid();
}

bool CallBasePtr::getLocalVideoSize(int& width, int& height) const
{
    // On false, width and height stay as the caller had them.
    if (!isLocalVideoActive())
        return false;
    width = m_LocalVideoSize.width();
    height = m_LocalVideoSize.height();
    return true;
}

void CallBasePtr::setLocalVideoSize(const QSize& size)
{
    if (m_LocalVideoSize == size)
        return;
    m_LocalVideoSize = size;
    emit localVideoSizeChanged();
}

void CallBasePtr::showVideoFrame(bool preview, const QImage& frame)
{
    m_Video->showFrame(preview, frame);
}

void CallBasePtr::updateTicking()
{
    const bool ticking = m_ConnectedAt > 0 && m_CallState != NoCall;
    // An active timer is left running because start() would begin the interval again; reports
    // arriving faster than once a second would then keep putting off timerChanged().
    if (ticking && !m_Tick.isActive())
        m_Tick.start();
    else if (!ticking)
        m_Tick.stop();
}

void CallBasePtr::attach(Requests::RequestChannel* requests, int sessionId)
{
    m_Requests = requests;
    m_SessionId = sessionId;
}

Requests::RequestChannel* CallBasePtr::requestChannel() const
{
    return m_Requests;
}

void CallBasePtr::setCallController(CallControllerBase* controller)
{
    m_Controller = controller;
    // Passing null takes the video handler away together with the controller.
    m_Video->setVideoHandler(controller ? controller->GetMediaHandlerVideo() : nullptr);
}

void CallBasePtr::apply(const Backend::CallRecord& record)
{
    // Before the changes that start the video: a service that sends the pictures must not find the
    // client opening the camera it captures from.
    m_Video->setServiceFrames(record.videoFrames);
    // The old values are kept for the transitions tested at the end, when the fields already hold
    // the new ones.
    const int before = m_CallState;
    const int videoBefore = m_VideoState;
    // These fields have no change signal here, so they are set before the first emit; slots of the
    // signals below then read the new party and direction.
    m_Incoming = record.incoming;
    m_Silent = record.silent;
    m_Address = record.address;
    m_RemoteName = record.displayName;
    m_TransferredFrom = record.transferredFrom;
    m_RecordMode = record.recordMode;
    // Swaps the handler only when its kind differs from the record's; any engine name but
    // "webrtc", an empty one included, means Spirit. The old handler is deleted on the spot, so a
    // pointer taken from getMediaHandler() must not be kept across reports.
    if ((record.engine == WebRtcEngine) != bool(qobject_cast<WebRTC::MediaHandler*>(m_MediaHandler))) {
        delete m_MediaHandler;
        m_MediaHandler = record.engine == WebRtcEngine ? static_cast<QObject*>(new WebRTC::MediaHandler(this))
                                                       : new Spirit::MediaHandler(this);
    }
    if (m_Type != record.type) {
        m_Type = record.type;
        emit typeChanged();
    }
    if (m_Executive != record.executive) {
        m_Executive = record.executive;
        // A name given for another executive no longer holds.
        m_ExecutiveName.clear();
        emit executiveChanged();
    }
    if (m_Participants != record.participants) {
        m_Participants = record.participants;
        emit participantsChanged();
    }
    if (m_Classification != record.classification || m_ClassificationSubscribed != record.classificationSubscribed) {
        m_Classification = record.classification;
        m_ClassificationSubscribed = record.classificationSubscribed;
        emit securityClassificationChanged();
    }
    if (m_ConnectedAt != record.connectedAt) {
        m_ConnectedAt = record.connectedAt;
        emit timerChanged();
    }
    if (m_Muted != record.muted) {
        m_Muted = record.muted;
        emit microphoneMutedChanged();
    }
    if (m_Recording != record.recording) {
        m_Recording = record.recording;
        emit callRecordingStateChanged();
    }
    if (m_VideoState != record.videoState) {
        m_VideoState = record.videoState;
        emit videoStateChanged();
    }
    setSessionLost(record.lost);
    // The state comes after the other fields, so slots of callStateChanged() see the whole record,
    // while slots of the earlier signals still read the old state.
    setCallState(record.state);
    // Needed besides the call inside setCallState(), which returns early on an equal state: a
    // record that changes only connectedAt must still start or stop the tick.
    updateTicking();
    if (before != m_CallState) {
        if ((m_CallState == Calling || m_CallState == CallingVideo) && !m_Incoming)
            emit ringing();
        // The held states count as up, so opened() marks the first connection and not a return
        // from hold: Incoming to Connected emits it, HeldBoth to Connected does not.
        const bool wasUp = before == Connected || before == ConnectedVideo || before == Held || before == OnHoldByPeer
            || before == HeldBoth || before == HeldConference;
        if (isEstablished() && !wasUp)
            emit opened();
    }
    // Tested against the old value so that repeated reports of the same pending request ask the
    // user once.
    if (m_VideoState == Incoming && videoBefore != Incoming)
        emit addVideoRequest();
}

void CallBasePtr::end()
{
    // Cleared before the state changes, so slots of callStateChanged() already get an invalid
    // timer(). If a report has set NoCall before, setCallState() stays silent and closed() is
    // still emitted.
    m_ConnectedAt = 0;
    setCallState(NoCall);
    emit closed();
}

void CallBasePtr::setFailure(int code)
{
    // Zero is no failure, and the first code is kept: 486 followed by 480 emits failed(486) alone.
    if (code == 0 || m_Failure != 0)
        return;
    m_Failure = code;
    emit failed(code);
}

void CallBasePtr::ask(int kind, QVariantMap payload)
{
    const auto requestKind = Backend::Request::Kind(kind);
    // The channel is held by a QPointer, so this covers both a call never attached and a channel
    // destroyed since. The request is logged and dropped, not queued.
    if (!m_Requests) {
        ZU_LOG_WARNING << "A call without a service: " << Backend::Request::kindName(requestKind) << " not sent";
        return;
    }
    payload.insert(QStringLiteral("session"), m_SessionId);
    m_Requests->send(requestKind, payload, this, nullptr, [requestKind](const Backend::RequestError& error) {
        ZU_LOG_WARNING << "The service refused " << Backend::Request::kindName(requestKind) << " with code "
                       << error.code;
    });
}

void CallBasePtr::close(int reason)
{
    Q_UNUSED(reason)
    ask(Backend::Request::EndCall, {});
}

void CallBasePtr::answer(bool video)
{
    ask(Backend::Request::AnswerCall,
        {{QStringLiteral("media"), video ? QStringLiteral("video") : QStringLiteral("audio")}});
}

void CallBasePtr::accept()
{
    // Stored before asking the controller, because when mayAnswer() returns false the answer is
    // sent later by cbCallConfirmed(), which reads this choice. A directly connected slot may even
    // confirm before mayAnswer() returns.
    m_ConfirmedAsVideo = hasVideo();
    if (m_Controller && !m_Controller->mayAnswer(this))
        return;
    answer(m_ConfirmedAsVideo);
}

void CallBasePtr::acceptAudioOnly()
{
    m_ConfirmedAsVideo = false;
    if (m_Controller && !m_Controller->mayAnswer(this))
        return;
    answer(false);
}

void CallBasePtr::cbCallConfirmed()
{
    // The caller may have given up, or another device answered, while the question was open; only
    // a call still ringing in is answered. The other call is looked up afresh for the same reason,
    // and its hold request goes out before the answer.
    if (m_CallState != Incoming && m_CallState != IncomingVideo)
        return;
    // The call under way waits on hold while the user takes this one.
    if (CallBasePtr* other = m_Controller ? m_Controller->otherActiveCall(this) : nullptr)
        other->hold();
    answer(m_ConfirmedAsVideo);
}

void CallBasePtr::hold()
{
    ask(Backend::Request::HoldCall, {{QStringLiteral("hold"), true}});
}

void CallBasePtr::resume()
{
    ask(Backend::Request::HoldCall, {{QStringLiteral("hold"), false}});
}

void CallBasePtr::toggleHold()
{
    // Being held by the peer does not count as held by the user, so OnHoldByPeer asks for a hold.
    // States named in neither branch, such as Calling or HeldConference, send nothing.
    if (m_CallState == Held || m_CallState == HeldBoth)
        resume();
    else if (m_CallState == Connected || m_CallState == ConnectedVideo || m_CallState == OnHoldByPeer)
        hold();
}

void CallBasePtr::muteMicrophone()
{
    ask(Backend::Request::MuteCall, {{QStringLiteral("muted"), true}});
}

void CallBasePtr::unmuteMicrophone()
{
    ask(Backend::Request::MuteCall, {{QStringLiteral("muted"), false}});
}

void CallBasePtr::appendDTMFSequence(const QString& digits)
{
    if (digits.isEmpty() || m_CallState == NoCall)
        return;
    // Tones may be a PIN: only their number is logged.
    ZU_LOG_DEBUG << "Sending " << digits.size() << " tone(s)";
    ask(Backend::Request::SendDtmf, {{QStringLiteral("digits"), digits}});
}

void CallBasePtr::sendDTMF(int value)
{
    // Values outside 0 to 11 are ignored; 7 sends "7", 10 sends "*" and 11 sends "#".
    if (value < 0 || value > 11)
        return;
    const QString key = value == 10 ? QStringLiteral("*") : value == 11 ? QStringLiteral("#") : QString::number(value);
    appendDTMFSequence(key);
}

void CallBasePtr::setVideo(bool video)
{
    // Sent directly and not through ask(), because a refusal has to reach the controller as well
    // as the log.
    if (!m_Requests)
        return;
    // The refusal may arrive after the controller is gone, so the callback holds a guarded
    // pointer. Only a refused start is reported to it; a refused stop is just logged.
    QPointer<CallControllerBase> controller(m_Controller);
    m_Requests->send(Backend::Request::SetCallVideo,
        {{QStringLiteral("session"), m_SessionId}, {QStringLiteral("video"), video}}, this, nullptr,
        [controller, video](const Backend::RequestError& error) {
            ZU_LOG_WARNING << "The service refused SetCallVideo with code " << error.code;
            // Video that could not start is the camera's fault as far as the user can tell.
            if (video && controller)
                emit controller->failedToStartVideo();
        });
}

void CallBasePtr::playFile(const QString& path)
{
    if (path.isEmpty() || m_CallState == NoCall)
        return;
    ask(Backend::Request::PlayFileIntoCall, {{QStringLiteral("path"), path}});
}

void CallBasePtr::recordToggle()
{
    // The action follows the last reported state, which changes only in apply(): toggling twice
    // before a report sends the same action twice.
    const char* action = m_Recording == CRS_RECORDING ? "pause" : m_Recording == CRS_PAUSED ? "resume" : "start";
    ask(Backend::Request::RecordCall, {{QStringLiteral("action"), QString::fromLatin1(action)}});
}

void CallBasePtr::recordStop()
{
    ask(Backend::Request::RecordCall, {{QStringLiteral("action"), QStringLiteral("stop")}});
}

void CallBasePtr::setSecurityClassification(const QString& classification)
{
    ask(Backend::Request::SetCallClassification, {{QStringLiteral("classification"), classification}});
}

void CallBasePtr::pushToExecutive()
{
    // The address goes out empty, so the request names only the session. For a call without an
    // executive nothing is sent.
    if (isExecutiveCall())
        ask(Backend::Request::TransferToExecutive, {{QStringLiteral("address"), QString()}});
}

} // namespace MediaEngine
} // namespace Vorn
