import QtQuick 2.15

// The debug window of a call carried by the WebRTC engine.
CallDebugPage {
    info: debugInfo
    groups: [{
            "title": qsTr("Video (Sent) statistics"),
            "rows": [{"name": "videoSentCodec", "label": qsTr("Codec")},
                {"name": "videoSentSize", "label": qsTr("Size")},
                {"name": "videoSentPayloadType", "label": qsTr("Payload type")},
                {"name": "videoSentFrameRate", "label": qsTr("Frame rate")},
                {"name": "videoSentBitrate", "label": qsTr("Bitrate (kbit/s)")},
                {"name": "videoSentKeyFrames", "label": qsTr("Key frames")},
                {"name": "videoSentDeltaFrames", "label": qsTr("Delta frames")},
                {"name": "videoSendDelay", "label": qsTr("Send delay (ms)")}]
        }, {
            "title": qsTr("Video (Recv) statistics"),
            "rows": [{"name": "videoRecvCodec", "label": qsTr("Codec")},
                {"name": "videoRecvSize", "label": qsTr("Size")},
                {"name": "videoRecvPayloadType", "label": qsTr("Payload type")},
                {"name": "videoRecvFrameRate", "label": qsTr("Frame rate")},
                {"name": "videoRecvBitrate", "label": qsTr("Bitrate (kbit/s)")},
                {"name": "videoRecvKeyFrames", "label": qsTr("Key frames")},
                {"name": "videoRecvDeltaFrames", "label": qsTr("Delta frames")},
                {"name": "videoRecvDelay", "label": qsTr("Receive delay (ms)")},
                {"name": "videoRecvDiscardedFrames", "label": qsTr("Discarded frames")}]
        }, {
            "title": qsTr("Audio statistics"),
            "rows": [{"name": "nsStatus", "label": qsTr("Noise suppression")},
                {"name": "nsMode", "label": qsTr("Noise suppression mode")},
                {"name": "agcStatus", "label": qsTr("Gain control")},
                {"name": "agcMode", "label": qsTr("Gain control mode")},
                {"name": "ecStatus", "label": qsTr("Echo control")},
                {"name": "ecMode", "label": qsTr("Echo control mode")}]
        }, {
            "title": qsTr("Audio modes"),
            "rows": [{"name": "nsMode", "label": qsTr("Noise suppression"), "kind": "number"},
                {"name": "agcMode", "label": qsTr("Gain control"), "kind": "number"},
                {"name": "ecMode", "label": qsTr("Echo control"), "kind": "number"}]
        }, {
            "title": qsTr("Volume"),
            "rows": [{"name": "speakerVolume", "label": qsTr("Speaker")},
                {"name": "microphoneVolume", "label": qsTr("Microphone")}]
        }, {
            "title": qsTr("Decode Timing"),
            "rows": [{"name": "decodeMs", "label": qsTr("Decode (ms)")},
                {"name": "maxDecodeMs", "label": qsTr("Longest decode (ms)")},
                {"name": "renderDelayMs", "label": qsTr("Render delay (ms)")}]
        }, {
            "title": qsTr("Audio Codecs"),
            "rows": [{"name": "audioCodec", "label": qsTr("Codec")},
                {"name": "audioPayloadType", "label": qsTr("Payload type")},
                {"name": "audioBitrate", "label": qsTr("Bitrate (kbit/s)")}]
        }, {
            "title": qsTr("Received video stream statistics"),
            "rows": [{"name": "recvPackets", "label": qsTr("Packets")},
                {"name": "recvPacketsLost", "label": qsTr("Packets lost")},
                {"name": "recvJitter", "label": qsTr("Jitter (ms)")}]
        }, {
            "title": qsTr("Sent video stream statistics"),
            "rows": [{"name": "sentPackets", "label": qsTr("Packets")},
                {"name": "sentPacketsLost", "label": qsTr("Packets lost")},
                {"name": "sentRtt", "label": qsTr("Round trip (ms)")}]
        }]
}
