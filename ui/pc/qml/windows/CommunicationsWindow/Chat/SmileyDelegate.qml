import QtQuick 2.15
import Kalvos 1.0 as K

// One emoticon of the selector: its picture, its text as tool tip.
Item {
    id: smiley

    property string imageSource: ""
    property string smileyText: ""

    signal chosen(string text)
    signal showTooltip(string text)
    signal hideTooltip()

    width: 24
    height: 24

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: K.Style.colors.hoverBackground
        visible: smileyMouse.containsMouse
    }

    Image {
        anchors.centerIn: parent
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        source: smiley.imageSource
    }

    MouseArea {
        id: smileyMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.ArrowCursor
        onEntered: smiley.showTooltip(smiley.smileyText)
        onExited: smiley.hideTooltip()
        onClicked: smiley.chosen(smiley.smileyText)
    }
}
