import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The answer buttons of a call that waits for the user: Video (a video call), Audio, Chat (where
// the caller offers it) and Decline. Each only asks; the call changes when the service answers.
// With labelled set they are coloured buttons with their names instead of images.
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
    // Offers the Video button for a video call (the session's Video Call action is enabled).
    property bool videoAvailable: true
    // Named, coloured buttons ("Video", "Audio", "Decline") in place of the images.
    property bool labelled: false
    property color replyColor: K.Style.colors.replyButton
    property color declineColor: K.Style.colors.declineButton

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
        keyboardFocusable: true
        property string letter: ""
        property string name: ""
        property bool declines: false
        width: answerButtons.buttonWidth
        height: answerButtons.buttonHeight
        helper: answerButtons.labelled ? null : answerButtons.helper
        enabled: answerButtons.activeButtons && answerButtons.call !== null
        useHoverBackground: !answerButtons.labelled
        color: answerButtons.labelled ? (declines ? answerButtons.declineColor : answerButtons.replyColor) : "transparent"
        radius: answerButtons.labelled ? 5 : 0
        label.text: answerButtons.labelled ? name
                                           : helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : letter
        label.font.pixelSize: answerButtons.labelled ? 14 : 11
        label.color: answerButtons.labelled ? K.Style.colors.whiteText : K.Style.colors.blackText
        onEntered: answerButtons.showTooltip(tip)
        onExited: answerButtons.hideTooltip()
    }

    AnswerButton {
        id: answerVideo
        objectName: "answerVideo"
        visible: answerButtons.call !== null && answerButtons.call.isVideoCall
                 && answerButtons.videoAvailable
        image_base: answerButtons.videoButtonImageBase
        tip: qsTr("Answer with Video")
        letter: "V"
        name: qsTr("Video")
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
        tip: answerVideo.visible ? qsTr("Answer with audio only") : qsTr("Answer")
        letter: "A"
        name: qsTr("Audio")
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
        name: qsTr("Chat")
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
        name: qsTr("Decline")
        declines: true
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
