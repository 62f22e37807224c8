import QtQuick 2.15
import Kalvos 1.0 as K

// A text button of the notification strip's panels. Tab stops on it while it is enabled, a frame
// shows it has the keys, and Space, Return or Enter click it. It uses the item's own enabled, so
// that disabling it takes the keys from it and Tab passes it by; keysWhenDisabled, where given,
// then takes them.
Rectangle {
    id: button

    property alias text: label.text
    property int fontSize: 12
    property Item keysWhenDisabled: null

    signal clicked()
    signal entered()
    signal exited()

    implicitWidth: 120
    implicitHeight: 25
    radius: 5
    color: mouseArea.containsMouse && enabled ? K.Style.colors.hoverButton : K.Style.colors.defaultButton
    opacity: enabled ? 1.0 : 0.4
    activeFocusOnTab: enabled && visible
    // Disabling leaves the keys with the scope and the focus flag set, so the button would take them
    // back once enabled again; hand them on instead.
    onEnabledChanged: {
        if (!enabled && focus && keysWhenDisabled && keysWhenDisabled.visible)
            keysWhenDisabled.forceActiveFocus()
    }

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: button.fontSize
        font.bold: true
        color: K.Style.colors.whiteText
    }

    Rectangle {
        objectName: "keyFocusFrame"
        anchors.fill: parent
        anchors.margins: -2
        z: 1
        color: "transparent"
        radius: button.radius + 2
        border.width: 2
        border.color: K.Style.colors.activeBackground
        visible: button.activeFocus
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (button.enabled)
                button.clicked()
        }
        onEntered: button.entered()
        onExited: button.exited()
    }

    Keys.onPressed: event => {
        if (button.enabled && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            event.accepted = true
            button.clicked()
        }
    }
}
