import QtQuick 2.15
import Kalvos 1.0 as K

// One line of the debug console's traffic: plain, wrapped text in its type's colour; a selected
// row is white on blue.
Rectangle {
    id: row

    property alias text: label.text
    property color textColor: K.Style.colors.blackText
    property bool selected: false

    signal leftClicked
    signal rightClicked

    implicitHeight: label.implicitHeight + 4
    height: implicitHeight
    color: selected ? "blue" : K.Style.colors.whiteBackground

    Text {
        id: label

        objectName: "trafficText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: 12
        color: row.selected ? K.Style.colors.whiteText : row.textColor
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: {
            if (mouse.button === Qt.RightButton)
                row.rightClicked()
            else
                row.leftClicked()
        }
    }
}
