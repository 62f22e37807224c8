import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The answer buttons of a call that waits for the user: Video (a video call), Audio, Chat (where
// the caller offers it) and Decline. Each only asks; the call changes when the service answers.
Row {
    id: answerButtons

    property int buttonWidth: 20
    property int buttonHeight: 30
    property int buttonSpacing: 4
    // The communication session whose call rings.
    property QtObject session: null
    // Whether the buttons take clicks.
    property bool activeButtons: true
    property string videoButtonImageBase: ""
    property string audioButtonImageBase: ""
    property string chatButtonImageBase: ""
    property string declineButtonImageBase: ""
    // The view's helper: images exist; without it the buttons show their letters.
    property K.QmlHelper helper: null
    // Shows the Chat button; a click emits chatClicked().
    property bool chatAvailable: false

    readonly property QtObject call: session ? session.call : null
    readonly property bool updatingVideo: call !== null && call.callState === K.Call.UpdatingVideo

    signal accepted()
    signal declined()
    signal chatClicked()
    signal showTooltip(string text)
    signal hideTooltip()

    spacing: buttonSpacing

    component AnswerButton: Button {
        property string tip: ""
        property string letter: ""
        width: answerButtons.buttonWidth
        height: answerButtons.buttonHeight
        helper: answerButtons.helper
        enabled: answerButtons.activeButtons && answerButtons.call !== null
        useHoverBackground: true
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : letter
        label.font.pixelSize: 11
        onEntered: answerButtons.showTooltip(tip)
        onExited: answerButtons.hideTooltip()
    }

    AnswerButton {
        objectName: "answerVideo"
        visible: answerButtons.call !== null && answerButtons.call.isVideoCall
        image_base: answerButtons.videoButtonImageBase
        tip: qsTr("Answer with Video")
        letter: "V"
        onClicked: {
            answerButtons.hideTooltip()
            answerButtons.call.accept()
            answerButtons.accepted()
        }
    }
    AnswerButton {
        objectName: "answerAudio"
        visible: !answerButtons.updatingVideo
        image_base: answerButtons.audioButtonImageBase
        tip: answerButtons.call !== null && answerButtons.call.isVideoCall ? qsTr("Answer with audio only")
                                                                           : qsTr("Answer")
        letter: "A"
        onClicked: {
            answerButtons.hideTooltip()
            answerButtons.call.acceptAudioOnly()
            answerButtons.accepted()
        }
    }
    AnswerButton {
        objectName: "answerChat"
        visible: answerButtons.chatAvailable && answerButtons.chatButtonImageBase !== ""
        image_base: answerButtons.chatButtonImageBase
        tip: qsTr("Chat")
        letter: "C"
        onClicked: {
            answerButtons.hideTooltip()
            answerButtons.accepted()
            answerButtons.chatClicked()
        }
    }
    AnswerButton {
        objectName: "answerDecline"
        image_base: answerButtons.declineButtonImageBase
        tip: qsTr("Decline")
        letter: "X"
        onClicked: {
            answerButtons.hideTooltip()
            // A call that changes its video keeps going with audio.
            if (answerButtons.updatingVideo)
                answerButtons.call.acceptAudioOnly()
            else
                answerButtons.call.close()
            answerButtons.declined()
        }
    }
}
