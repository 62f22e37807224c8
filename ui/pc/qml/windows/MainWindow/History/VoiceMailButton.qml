import QtQuick 2.15

// An image button of the voice-mail player: imageBase + "_normal.png", or "_hover.png" under the mouse.
Image {
    id: button

    property string imageBase: ""
    property string toolTip: ""

    signal clicked
    signal showTooltip(string text)
    signal hideTooltip

    width: 25
    height: 25
    source: imageBase === "" ? "" : imageBase + (mouseArea.containsMouse ? "_hover" : "_normal") + ".png"

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: button.showTooltip(button.toolTip)
        onExited: button.hideTooltip()
        onClicked: {
            button.hideTooltip()
            button.clicked()
        }
    }
}
