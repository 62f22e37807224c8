import QtQuick 2.15

// One key of the call's dial pad. It says nothing in the log: its key may be part of a PIN.
Rectangle {
    id: dialpadKey

    property string key: ""
    // The key's image without its state and extension ("_normal.png", "_hover.png", ...).
    property string imagePath: ""
    property bool imageShown: false
    property color normalColor: "white"
    property color hoverColor: "lightgray"
    property color pressedColor: "gray"
    property color textColor: "black"
    property string fontFamily: ""

    // A click, a double click or a held press of the left button.
    signal send()

    color: mouseArea.pressed ? pressedColor : (mouseArea.containsMouse ? hoverColor : normalColor)

    Image {
        anchors.centerIn: parent
        visible: dialpadKey.imageShown
        source: visible ? dialpadKey.imagePath + (mouseArea.pressed ? "_active.png" : "_normal.png") : ""
    }
    Text {
        anchors.centerIn: parent
        visible: !dialpadKey.imageShown
        text: dialpadKey.key
        textFormat: Text.PlainText
        font.family: dialpadKey.fontFamily
        font.pixelSize: 18
        color: dialpadKey.textColor
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onClicked: dialpadKey.send()
        onDoubleClicked: dialpadKey.send()
        onPressAndHold: dialpadKey.send()
    }
}
