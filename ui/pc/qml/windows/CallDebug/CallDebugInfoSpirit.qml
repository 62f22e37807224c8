import QtQuick 2.15

// The debug window of a call carried by the Spirit engine.
CallDebugPage {
    info: debugInfo
    groups: [{
            "title": qsTr("Real duplex params"),
            "rows": [{"name": "ec", "label": qsTr("Echo cancellation"), "kind": "check"},
                {"name": "ecAuto", "label": qsTr("Automatic echo cancellation"), "kind": "check"},
                {"name": "nlp", "label": qsTr("Non-linear processing"), "kind": "check"},
                {"name": "cng", "label": qsTr("Comfort noise"), "kind": "check"},
                {"name": "ns", "label": qsTr("Noise suppression"), "kind": "check"},
                {"name": "agc", "label": qsTr("Gain control"), "kind": "check"}]
        }, {
            "title": qsTr("Audio parameters"),
            "rows": [{"name": "systemSpeakerMute", "label": qsTr("System speaker mute"), "kind": "check"},
                {"name": "systemSpeakerGain", "label": qsTr("System speaker gain"), "kind": "gain"},
                {"name": "systemMicMute", "label": qsTr("System microphone mute"), "kind": "check"},
                {"name": "systemMicGain", "label": qsTr("System microphone gain"), "kind": "gain"},
                {"name": "engineSpeakerMute", "label": qsTr("Engine speaker mute"), "kind": "check"},
                {"name": "engineSpeakerGain", "label": qsTr("Engine speaker gain"), "kind": "gain"},
                {"name": "engineMicMute", "label": qsTr("Engine microphone mute"), "kind": "check"},
                {"name": "engineMicGain", "label": qsTr("Engine microphone gain"), "kind": "gain"}]
        }, {
            "title": qsTr("Channel audio parameters"),
            "rows": [{"name": "channelSpeakerMute", "label": qsTr("Speaker mute"), "kind": "check"},
                {"name": "channelSpeakerGain", "label": qsTr("Speaker gain"), "kind": "gain"},
                {"name": "channelMicMute", "label": qsTr("Microphone mute"), "kind": "check"},
                {"name": "channelMicGain", "label": qsTr("Microphone gain"), "kind": "gain"},
                {"name": "rtcp", "label": qsTr("RTCP"), "kind": "check"},
                {"name": "qos", "label": qsTr("Quality of service"), "kind": "check"}]
        }, {
            "title": qsTr("Voice encoder parameters"),
            "rows": [{"name": "voiceCodec", "label": qsTr("Codec")},
                {"name": "voiceBitrate", "label": qsTr("Bitrate (kbit/s)")},
                {"name": "voicePacketTime", "label": qsTr("Packet time (ms)")}]
        }, {
            "title": qsTr("Video encoder parameters"),
            "rows": [{"name": "videoCodec", "label": qsTr("Codec")},
                {"name": "videoSize", "label": qsTr("Size")},
                {"name": "videoFrameRate", "label": qsTr("Frame rate")},
                {"name": "videoBitrate", "label": qsTr("Bitrate (kbit/s)")}]
        }, {
            "title": qsTr("CPU Load Control"),
            "rows": [{"name": "cpuLoad", "label": qsTr("Load (%)")},
                {"name": "cpuLoadControl", "label": qsTr("Control"), "kind": "check"}]
        }, {
            "title": qsTr("Sent video stream statistics"),
            "rows": [{"name": "sentPackets", "label": qsTr("Packets")},
                {"name": "sentPacketsLost", "label": qsTr("Packets lost")},
                {"name": "sentRtt", "label": qsTr("Round trip (ms)")}]
        }, {
            "title": qsTr("Received video stream statistics"),
            "rows": [{"name": "recvPackets", "label": qsTr("Packets")},
                {"name": "recvPacketsLost", "label": qsTr("Packets lost")},
                {"name": "recvJitter", "label": qsTr("Jitter (ms)")}]
        }, {
            "title": qsTr("Adaptive rate"),
            "rows": [{"name": "arsEnabled", "label": qsTr("Enable ARS"), "kind": "check"},
                {"name": "fecAuto", "label": qsTr("Enable Automatic FEC Selector"), "kind": "check"},
                {"name": "arsProfile", "label": qsTr("Profile"), "kind": "number"},
                {"name": "arsMinBitrate", "label": qsTr("Minimum bitrate"), "kind": "number"},
                {"name": "arsMaxBitrate", "label": qsTr("Maximum bitrate"), "kind": "number"},
                {"name": "arsMinFrameRate", "label": qsTr("Minimum frame rate"), "kind": "number"},
                {"name": "arsMaxFrameRate", "label": qsTr("Maximum frame rate"), "kind": "number"},
                {"name": "arsFrameResize", "label": qsTr("Frame resize"), "kind": "check"}]
        }]
}
