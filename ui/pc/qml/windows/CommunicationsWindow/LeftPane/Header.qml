import QtQuick 2.15
import Kalvos 1.0 as K

// A section header of the left pane: an arrow that tells whether the section is open, and its label.
Rectangle {
    id: header

    property string text: ""
    property bool open: false
    // Without it the arrow takes no room; a disabled header shows no arrow and takes no click.
    property bool available: true
    property bool headerEnabled: true
    // Room the label may take; the share header elides its detail to it.
    readonly property real labelWidth: width - label.x - row.x - 4

    signal headerClicked()
    signal entered()
    signal exited()

    height: 22
    color: K.Style.colors.lightBackground

    Row {
        id: row
        x: 4
        y: 3
        spacing: 5

        Text {
            id: arrow
            objectName: "headerArrow"
            anchors.verticalCenter: label.verticalCenter
            width: header.available ? implicitWidth : 0
            opacity: header.headerEnabled ? 1.0 : 0.01
            clip: true
            textFormat: Text.PlainText
            font.family: K.Style.fontFamily
            font.pixelSize: 8
            color: K.Style.colors.darkText
            text: header.open ? "\u25BC" : "\u25BA"

            Behavior on width {
                NumberAnimation { duration: 250 }
            }
            Behavior on opacity {
                NumberAnimation { duration: 250 }
            }
        }

        Text {
            id: label
            objectName: "headerLabel"
            textFormat: Text.PlainText
            font.family: K.Style.fontFamily
            font.pixelSize: 11
            color: K.Style.colors.darkText
            text: header.text
        }
    }

    MouseArea {
        objectName: "headerMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (header.headerEnabled)
                header.headerClicked()
        }
        onEntered: header.entered()
        onExited: header.exited()
    }
}
