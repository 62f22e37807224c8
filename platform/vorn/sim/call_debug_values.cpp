/*
 * Builds a call's statistics afresh on each request as a pure calculation from the engine name and
 * the whole seconds since the call connected. The only state is the map of user-set values per
 * session, which is laid over the calculated set last. A set request passes three steps in order:
 * the name must exist in the calculated set, the value must convert to the type found there, and
 * then it is stored. A refusal returns before storing, so earlier settings stay as they were.
 */
#include "vorn/sim/call_debug_values.h"

#include "vorn/backend/call_record.h"

#include <QDateTime>

namespace Vorn {
namespace Sim {

namespace {

Domain::Answer refusal(const QString& text)
{
    return {QVariant(), RequestError(RequestError::Refused, text)};
}

// The statistics an engine reports for a call connected that many seconds.
QVariantMap engineValues(const QString& engine, qint64 seconds)
{
    // Fifty packets a second means one every 20 ms. The losses use integer division, so they stay
    // 0 at first and then grow in steps: at 100 seconds there are 5000 packets each way, 5000 /
    // 400 = 12 lost in sending and 5000 / 250 = 20 lost in receiving.
    const qint64 packets = seconds * 50;
    const QVariantMap streams
        = {{QStringLiteral("sentPackets"), packets}, {QStringLiteral("sentPacketsLost"), packets / 400},
            {QStringLiteral("sentRtt"), 38}, {QStringLiteral("recvPackets"), packets},
            {QStringLiteral("recvPacketsLost"), packets / 250}, {QStringLiteral("recvJitter"), 4}};
    QVariantMap values;
    // Any engine name other than "webrtc", an empty one included, gets the second set. The keys of
    // the chosen set also decide which names a user may set on this call, and the type of each
    // value here decides what a new one must convert to.
    if (engine == QLatin1String("webrtc")) {
        values = {{QStringLiteral("videoSentCodec"), QStringLiteral("VP8")},
            {QStringLiteral("videoSentSize"), QStringLiteral("640x360")}, {QStringLiteral("videoSentPayloadType"), 100},
            {QStringLiteral("videoSentFrameRate"), 30}, {QStringLiteral("videoSentBitrate"), 800},
            {QStringLiteral("videoSentKeyFrames"), seconds / 10},
            {QStringLiteral("videoSentDeltaFrames"), seconds * 30}, {QStringLiteral("videoSendDelay"), 40},
            {QStringLiteral("videoRecvCodec"), QStringLiteral("VP8")},
            {QStringLiteral("videoRecvSize"), QStringLiteral("640x360")}, {QStringLiteral("videoRecvPayloadType"), 100},
            {QStringLiteral("videoRecvFrameRate"), 30}, {QStringLiteral("videoRecvBitrate"), 760},
            {QStringLiteral("videoRecvKeyFrames"), seconds / 10},
            {QStringLiteral("videoRecvDeltaFrames"), seconds * 30}, {QStringLiteral("videoRecvDelay"), 55},
            {QStringLiteral("videoRecvDiscardedFrames"), seconds / 20}, {QStringLiteral("nsStatus"), true},
            {QStringLiteral("nsMode"), 2}, {QStringLiteral("agcStatus"), true}, {QStringLiteral("agcMode"), 1},
            {QStringLiteral("ecStatus"), true}, {QStringLiteral("ecMode"), 3}, {QStringLiteral("speakerVolume"), 80},
            {QStringLiteral("microphoneVolume"), 70}, {QStringLiteral("decodeMs"), 4},
            {QStringLiteral("maxDecodeMs"), 12}, {QStringLiteral("renderDelayMs"), 10},
            {QStringLiteral("audioCodec"), QStringLiteral("opus")}, {QStringLiteral("audioPayloadType"), 111},
            {QStringLiteral("audioBitrate"), 32}};
    } else {
        values = {{QStringLiteral("ec"), true}, {QStringLiteral("ecAuto"), true}, {QStringLiteral("nlp"), true},
            {QStringLiteral("cng"), true}, {QStringLiteral("ns"), true}, {QStringLiteral("agc"), true},
            {QStringLiteral("systemSpeakerMute"), false}, {QStringLiteral("systemSpeakerGain"), 80},
            {QStringLiteral("systemMicMute"), false}, {QStringLiteral("systemMicGain"), 70},
            {QStringLiteral("engineSpeakerMute"), false}, {QStringLiteral("engineSpeakerGain"), 75},
            {QStringLiteral("engineMicMute"), false}, {QStringLiteral("engineMicGain"), 65},
            {QStringLiteral("channelSpeakerMute"), false}, {QStringLiteral("channelSpeakerGain"), 70},
            {QStringLiteral("channelMicMute"), false}, {QStringLiteral("channelMicGain"), 60},
            {QStringLiteral("rtcp"), true}, {QStringLiteral("qos"), true},
            {QStringLiteral("voiceCodec"), QStringLiteral("G.722")}, {QStringLiteral("voiceBitrate"), 64},
            {QStringLiteral("voicePacketTime"), 20}, {QStringLiteral("videoCodec"), QStringLiteral("H.264")},
            {QStringLiteral("videoSize"), QStringLiteral("640x480")}, {QStringLiteral("videoFrameRate"), 30},
            {QStringLiteral("videoBitrate"), 768}, {QStringLiteral("cpuLoad"), 12},
            {QStringLiteral("cpuLoadControl"), true}, {QStringLiteral("arsEnabled"), true},
            {QStringLiteral("fecAuto"), true}, {QStringLiteral("arsProfile"), 2},
            {QStringLiteral("arsMinBitrate"), 128}, {QStringLiteral("arsMaxBitrate"), 1024},
            {QStringLiteral("arsMinFrameRate"), 10}, {QStringLiteral("arsMaxFrameRate"), 30},
            {QStringLiteral("arsFrameResize"), true}};
    }
    // The stream counters are common to both engines, so they are merged in after the choice.
    for (auto it = streams.cbegin(); it != streams.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

// The value converted to the type of the one it replaces; invalid when it does not convert.
QVariant convertedLike(const QVariant& old, const QVariant& value)
{
    // A bool is taken only from a bool: the number 1 or the text "true" gives an invalid result,
    // which the caller turns into a refusal.
    if (old.type() == QVariant::Bool)
        return value.type() == QVariant::Bool ? value : QVariant();
    // Strings must be excluded here because QVariant reports that they can convert to a number
    // too. Going through text makes the parse strict: "80" and 80 both give 80, while "12.5",
    // "loud" or an empty text fail.
    if (old.canConvert<qint64>() && old.type() != QVariant::String) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    // Text parameters have no check of their own, so the number 5 is stored as "5".
    return value.toString();
}

} // namespace

Domain::Answer CallDebugValues::answer(const Request& request, const CallRecord& current)
{
    // A call that has not connected counts as 0 seconds, and so does one whose connect time lies
    // ahead of the clock. Parts of a second are dropped: 61500 ms give 61 seconds and 3050
    // packets.
    const qint64 seconds = current.connectedAt > 0
        ? qMax<qint64>(0, (QDateTime::currentMSecsSinceEpoch() - current.connectedAt) / 1000)
        : 0;
    QVariantMap values = engineValues(current.engine, seconds);
    // The subscript creates an empty entry even for a plain fetch; forget() removes it when the
    // call ends.
    QVariantMap& changed = m_Changed[current.session];
    if (request.kind == Request::SetCallDebugValue) {
        const QString name = request.payload.value(QStringLiteral("name")).toString();
        if (!values.contains(name))
            return refusal(QStringLiteral("no such parameter"));
        // The type comes from the calculated value, not from an earlier setting, because the
        // settings are not merged in yet.
        const QVariant value = convertedLike(values.value(name), request.payload.value(QStringLiteral("value")));
        if (!value.isValid())
            return refusal(QStringLiteral("not a value of that parameter"));
        changed.insert(name, value);
    }
    // Settings win over calculated values on every later request. A counter the user set therefore
    // stands still while the others keep growing with the call.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        values.insert(it.key(), it.value());
    return {values, RequestError()};
}

} // namespace Sim
} // namespace Vorn
