import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The popup's answer buttons with their texts: Video (a video call the user may answer with
// video), Audio and Decline. Each only asks; the call changes when the service answers.
Row {
    id: buttons

    property QtObject call: null
    // Whether the session's Video Call action is enabled.
    property bool videoAllowed: false
    property int buttonWidth: 100
    // Only where the buttons stand beside a chat offer; the popup has none.
    property bool chatAvailable: false

    readonly property bool updatingVideo: call !== null && call.callState === K.Call.UpdatingVideo
    readonly property bool videoShown: call !== null && (call.isVideoCall || updatingVideo) && videoAllowed

    signal accepted()
    signal ignored()
    signal chatClicked()
    signal showTooltip(string text)
    signal hideTooltip()

    spacing: 10

    component AnswerButton: TextButton {
        property string tip: ""
        width: buttons.buttonWidth
        height: 30
        radius: 5
        enabled: buttons.call !== null
        // The popup takes no keys by itself; F6 brings them (NoticeKeys).
        keyboardFocusable: true
        label.color: "white"
        label.font.pixelSize: 14
        onEntered: buttons.showTooltip(tip)
        onExited: buttons.hideTooltip()
    }

    AnswerButton {
        objectName: "answerVideo"
        visible: buttons.videoShown
        color: K.Style.colors.replyButton
        label.text: qsTr("Video")
        tip: qsTr("Answer with Video")
        onClicked: {
            buttons.hideTooltip()
            buttons.call.accept()
            buttons.accepted()
        }
    }
    AnswerButton {
        objectName: "answerAudio"
        visible: !buttons.updatingVideo
        color: K.Style.colors.replyButton
        label.text: qsTr("Audio")
        tip: buttons.videoShown ? qsTr("Answer with audio only") : qsTr("Answer")
        onClicked: {
            buttons.hideTooltip()
            buttons.call.acceptAudioOnly()
            buttons.accepted()
        }
    }
    AnswerButton {
        objectName: "answerChat"
        visible: buttons.chatAvailable
        color: K.Style.colors.replyButton
        label.text: qsTr("Chat")
        tip: qsTr("Chat")
        onClicked: {
            buttons.hideTooltip()
            buttons.accepted()
            buttons.chatClicked()
        }
    }
    AnswerButton {
        objectName: "answerDecline"
        color: K.Style.colors.declineButton
        label.text: qsTr("Decline")
        tip: qsTr("Decline")
        onClicked: {
            buttons.hideTooltip()
            // A call that changes its video goes on with audio.
            if (buttons.updatingVideo)
                buttons.call.acceptAudioOnly()
            else
                buttons.call.close()
            buttons.ignored()
        }
    }
}
