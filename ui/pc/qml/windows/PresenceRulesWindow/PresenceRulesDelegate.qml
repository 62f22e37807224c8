import QtQuick 2.15
import Kalvos 1.0 as K

// One presence state in the list of the presence rules window.
Rectangle {
    id: row

    property bool current: false
    property string icon
    property string text

    signal clicked

    height: 20
    color: current ? K.Style.colors.lightActiveBackground : "transparent"

    Image {
        id: stateIcon

        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 15
        source: row.icon
    }

    Text {
        anchors.left: stateIcon.right
        anchors.leftMargin: 4
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        text: row.text
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.clicked()
    }
}
