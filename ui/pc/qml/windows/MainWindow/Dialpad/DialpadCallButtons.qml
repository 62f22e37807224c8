import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The call buttons under the dial pad (the main window's dial pad buttons model): the default
// action's button wide in the middle. With nothing typed a click fills in the last dialled number.
Row {
    id: callButtons

    property alias model: repeater.model
    readonly property alias count: repeater.count
    property real areaWidth: 300
    // No call starts from the dial pad during a call.
    property bool inCall: false
    property bool fieldEmpty: true
    property K.QmlHelper helper: null
    // The main actions provider, for the tool tips.
    property QtObject provider: null

    readonly property real sideWidth: Math.floor(0.7 * areaWidth / 3)

    signal fillInLastNumber()
    signal showTooltip(string text)
    signal hideTooltip()

    spacing: 1

    function imageBase(id) {
        switch (id) {
        case K.Action.Call:
            return "qrc:/windows/MainWindow/Dialpad/call"
        case K.Action.IvqCall:
            return "qrc:/windows/MainWindow/Dialpad/ivq_call"
        case K.Action.VideoCall:
            return "qrc:/windows/MainWindow/Dialpad/videocall"
        }
        return ""
    }
    function letter(id) {
        switch (id) {
        case K.Action.Call:
            return qsTr("Call")
        case K.Action.IvqCall:
            return qsTr("Phone")
        case K.Action.VideoCall:
            return qsTr("Video")
        }
        return ""
    }

    Repeater {
        id: repeater

        delegate: Button {
            readonly property var action: model.action
            readonly property bool primary: model.isDefaultAction === true

            objectName: action ? "dialpadCall" + action.id : ""
            width: primary ? callButtons.areaWidth - 2 * (callButtons.sideWidth + 1) : callButtons.sideWidth
            height: parent.height
            image_base: action ? callButtons.imageBase(action.id) : ""
            helper: callButtons.helper
            // With nothing typed a click recalls the last number, whatever the action's state.
            enabled: !callButtons.inCall && action !== null && (callButtons.fieldEmpty || action.enabled)
            borderWidth: 1
            borderColor: hovered ? (primary ? K.Style.colors.dialpadPrimaryHoverButton
                                            : K.Style.colors.dialpadSecondaryHoverButton)
                                 : (primary ? K.Style.colors.dialpadPrimaryButton
                                            : K.Style.colors.dialpadSecondaryButton)
            activeColor: primary ? K.Style.colors.dialpadPrimaryActiveColor : K.Style.colors.dialpadSecondaryActiveColor
            useSourceSize: true
            label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? ""
                                                                                            : callButtons.letter(action.id)
            label.font.pixelSize: 12

            onClicked: {
                callButtons.hideTooltip()
                if (callButtons.fieldEmpty)
                    callButtons.fillInLastNumber()
                else
                    action.trigger()
            }
            onEntered: {
                if (callButtons.helper && action)
                    callButtons.showTooltip(callButtons.helper.getTooltip(action.id, callButtons.provider))
            }
            onExited: callButtons.hideTooltip()
        }
    }
}
