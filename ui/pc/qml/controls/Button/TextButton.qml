import QtQuick 2.15
import Kalvos 1.0 as K

// A button with a centred, wrapping text; it follows the same activable and enabled rules as Button,
// and as there, where the window lets the keyboard reach it (keyboardFocusable), Tab stops on it while
// it is enabled, a frame shows it has the keys, and Space, Return or Enter click it.
Rectangle {
    id: button

    property alias label: labelText
    property color hoverColor: K.Style.colors.hoverButton
    property real disabledOpacity: 0.4
    property bool buttonControlsActive: true
    property bool activable: false
    property bool active: false
    property bool clickedActive: false
    // Its own, so that a disabled button still reports the mouse entering and leaving (tool tips).
    property bool enabled: true
    property bool keyboardFocusable: false

    readonly property bool hovered: enabled && mouseArea.containsMouse
    readonly property bool pressedDown: enabled && mouseArea.pressed

    signal clicked(var mouse)
    signal doubleClicked(var mouse)
    signal pressAndHold(var mouse)
    signal entered
    signal exited
    signal positionChanged

    // The text's whole width on one line, in whole pixels as the windows measure it.
    implicitWidth: Math.round(metrics.advanceWidth) + 20
    implicitHeight: labelText.height + 10
    color: K.Style.colors.defaultButton
    opacity: enabled ? 1.0 : disabledOpacity
    activeFocusOnTab: keyboardFocusable && enabled && visible

    Keys.onPressed: event => {
        if (!button.keyboardFocusable || !button.enabled)
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            mouseArea.click({ "x": width / 2, "y": height / 2, "button": Qt.LeftButton, "buttons": 0,
                                "modifiers": event.modifiers, "accepted": true })
        }
    }

    Rectangle {
        objectName: "hoverCover"
        anchors.fill: parent
        color: button.hoverColor
        radius: button.radius
        visible: button.hovered || button.pressedDown || button.active || button.clickedActive
    }

    TextMetrics {
        id: metrics
        text: labelText.text
        font: labelText.font
    }

    Text {
        id: labelText
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: "white"
    }

    Rectangle {
        objectName: "keyFocusFrame"
        anchors.fill: parent
        z: 1
        color: "transparent"
        radius: button.radius
        border.width: 2
        border.color: K.Style.colors.activeBackground
        visible: button.keyboardFocusable && button.activeFocus
    }

    ButtonMouseArea {
        id: mouseArea
        hoverEnabled: true

        onButtonClicked: button.clicked(mouse)
        onDoubleClicked: {
            if (button.enabled)
                button.doubleClicked(mouse)
        }
        onPressAndHold: {
            if (button.enabled)
                button.pressAndHold(mouse)
        }
        onEntered: button.entered()
        onExited: button.exited()
        onPositionChanged: button.positionChanged()
    }
}
