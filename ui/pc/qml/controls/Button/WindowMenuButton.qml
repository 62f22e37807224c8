import QtQuick 2.15
import Kalvos 1.0 as K

// Opens a window's own menu from inside its scene: desktops whose window manager keeps the frame
// icon's clicks to itself leave no other way to it with the mouse. clicked() carries the point below
// the button, in scene coordinates, where the menu opens.
Rectangle {
    id: menuButton

    property color barColor: K.Style.colors.darkText

    signal clicked(point scenePos)

    width: 22
    height: 18
    radius: 3
    color: mouseArea.pressed ? K.Style.colors.activeBackground
                             : mouseArea.containsMouse ? K.Style.colors.hoverBackground : "transparent"

    Column {
        anchors.centerIn: parent
        spacing: 3

        Repeater {
            model: 3

            Rectangle {
                width: 12
                height: 2
                color: menuButton.barColor
            }
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: menuButton.clicked(menuButton.mapToItem(null, 0, menuButton.height))
    }
}
