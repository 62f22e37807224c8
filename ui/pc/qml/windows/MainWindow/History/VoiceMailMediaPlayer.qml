import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z

// The player under an expanded voice-mail row: the video of a video mail, the play and pause
// buttons and the progress bar, following the entry's media state.
Item {
    id: player

    // The row's Vorn::Models::TimelineEntryVoiceMail.
    property QtObject entry: null
    property bool selected: false
    // The most the player may take, video and controls together: the list keeps the rest.
    property real maximumHeight: Number.POSITIVE_INFINITY

    signal showTooltip(string text)
    signal hideTooltip

    QtObject {
        id: media

        readonly property int state: player.entry ? player.entry.mediaState : K.TimelineEntryVoiceMail.MediaNone
        readonly property bool isVideo: player.entry !== null && player.entry.itemSubType === K.TimelineEntry.Video
        readonly property bool playable: state === K.TimelineEntryVoiceMail.MediaReady
                                         || state === K.TimelineEntryVoiceMail.MediaReadyToPlay
                                         || state === K.TimelineEntryVoiceMail.MediaPaused
        readonly property bool loaded: state === K.TimelineEntryVoiceMail.MediaReadyToPlay
                                       || state === K.TimelineEntryVoiceMail.MediaPlaying
                                       || state === K.TimelineEntryVoiceMail.MediaPaused
        // The video never pushes the controls out of the list.
        readonly property real maximumVideoHeight: Math.max(0, player.maximumHeight - controls.height)

        // "mm:ss", or "hh:mm:ss" from an hour on.
        function timeText(milliseconds) {
            var seconds = Math.floor(Math.max(0, milliseconds) / 1000)
            var hours = Math.floor(seconds / 3600)
            var pad = function (n) { return (n < 10 ? "0" : "") + n }
            var text = pad(Math.floor(seconds % 3600 / 60)) + ":" + pad(seconds % 60)
            return hours > 0 ? pad(hours) + ":" + text : text
        }

        function togglePlaying() {
            if (state === K.TimelineEntryVoiceMail.MediaPlaying)
                player.entry.pauseMedia()
            else if (playable)
                player.entry.playMedia()
        }

        // Full screen and back: the surface changes, so the media is loaded again and goes on where
        // it was.
        function switchSurface(surface, toFullScreen) {
            var wasPlaying = state === K.TimelineEntryVoiceMail.MediaPlaying
            var position = player.entry.mediaPosition
            player.entry.setVideoArea(surface)
            if (toFullScreen)
                videoArea.enterFullScreen()
            player.entry.loadMedia()
            if (wasPlaying)
                player.entry.playMedia()
            player.entry.setMediaPosition(position, true)
        }
    }

    implicitHeight: column.height

    Component.onCompleted: {
        if (!entry)
            return
        switch (entry.mediaState) {
        case K.TimelineEntryVoiceMail.MediaNone:
            entry.downloadMedia()
            break
        case K.TimelineEntryVoiceMail.MediaReady:
        case K.TimelineEntryVoiceMail.MediaReadyToPlay:
            entry.loadMedia()
            break
        case K.TimelineEntryVoiceMail.MediaPlaying:
            entry.stopMedia()
            break
        }
    }

    Connections {
        target: player.entry
        function onMediaPlaybackEnded() {
            videoArea.videoPlaybackEnded()
        }
    }

    Column {
        id: column

        width: parent.width

        Z.VoiceMailVideo {
            id: videoArea
            objectName: "videoArea"

            width: parent.width
            height: visible && aspectRatio > 0 ? Math.min(width / aspectRatio, media.maximumVideoHeight) : 0
            visible: media.isVideo
            focus: visible

            onVisibleChanged: {
                if (player.entry)
                    player.entry.setVideoArea(visible ? video : null)
            }
            onVideoChanged: {
                if (visible && player.entry)
                    player.entry.setVideoArea(video)
            }
            onSpacePressed: media.togglePlaying()
            onExitFullScreen: media.switchSurface(video, false)
            Keys.onSpacePressed: media.togglePlaying()

            MouseArea {
                anchors.fill: parent
                onClicked: videoArea.forceActiveFocus()
                onDoubleClicked: media.switchSurface(videoArea.fullScreenVideo, true)
            }
        }

        Item {
            id: controls

            width: parent.width
            height: 25 + 2 * 4

            AnimatedImage {
                objectName: "loading"
                anchors.centerIn: parent
                source: "qrc:/loading_icon.gif"
                visible: media.state === K.TimelineEntryVoiceMail.MediaLoading
                playing: visible
            }

            VoiceMailButton {
                id: playButton
                objectName: "playButton"

                anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                imageBase: "qrc:/windows/MainWindow/History/vm_play"
                toolTip: qsTr("Play Voicemail")
                visible: media.playable
                onClicked: {
                    if (media.state === K.TimelineEntryVoiceMail.MediaReady)
                        player.entry.loadMedia()
                    else
                        player.entry.playMedia()
                }
                onShowTooltip: player.showTooltip(text)
                onHideTooltip: player.hideTooltip()
            }

            VoiceMailButton {
                objectName: "pauseButton"

                anchors.fill: playButton
                imageBase: "qrc:/windows/MainWindow/History/vm_pause"
                toolTip: qsTr("Pause Voicemail")
                visible: media.state === K.TimelineEntryVoiceMail.MediaPlaying
                onClicked: player.entry.pauseMedia()
                onShowTooltip: player.showTooltip(text)
                onHideTooltip: player.hideTooltip()
            }

            Rectangle {
                id: progressBar
                objectName: "progressBar"

                anchors { left: playButton.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
                width: player.width * 0.8
                height: 14
                radius: 5
                color: "transparent"
                border.color: K.Style.colors.mediumDivider
                visible: media.loaded

                Rectangle {
                    objectName: "progressFill"

                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 1 }
                    radius: 4
                    color: K.Style.colors.activeBackground
                    width: player.entry && player.entry.mediaDuration > 0
                           ? (parent.width - 2) * Math.min(1, player.entry.mediaPosition / player.entry.mediaDuration)
                           : 0
                }

                MouseArea {
                    objectName: "progressArea"

                    anchors.fill: parent
                    enabled: player.entry !== null && player.entry.mediaSeekable
                    hoverEnabled: true

                    function fraction(x) {
                        return Math.max(0, Math.min(x, width)) / width
                    }
                    function seek(x) {
                        player.entry.setMediaPosition(player.entry.mediaDuration * fraction(x))
                    }

                    onPositionChanged: function (mouse) {
                        if (pressed)
                            seek(mouse.x)
                        player.showTooltip(qsTr("%1 / %2").arg(media.timeText(player.entry.timeAt(fraction(mouse.x))))
                                           .arg(media.timeText(player.entry.mediaDuration)))
                    }
                    onPressed: function (mouse) {
                        seek(mouse.x)
                    }
                    onExited: player.hideTooltip()
                }
            }
        }
    }
}
