import QtQuick 2.15

// A plain push button of the editor.
Rectangle {
    id: button

    property alias text: label.text

    signal clicked()

    width: label.implicitWidth + 16
    height: 24
    radius: 3
    color: mouseArea.pressed ? "#d0d0d0" : (mouseArea.containsMouse ? "#e8e8e8" : "#f4f4f4")
    border.color: "#a0a0a0"
    border.width: 1

    Text {
        id: label

        anchors.centerIn: parent
        font.pixelSize: 12
        color: "#000000"
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
