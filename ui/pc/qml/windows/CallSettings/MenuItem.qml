import QtQuick 2.15
import Kalvos 1.0 as K

// One row of the dialog's tab list: the tab's title in bold, highlighted while selected.
Rectangle {
    id: item

    property string tabTitle
    property bool selected: false

    signal clicked

    height: 40
    color: selected ? K.Style.colors.lightActiveBackground
                    : (mouseArea.containsMouse ? K.Style.colors.leftBarHoverButtonBackground : "transparent")

    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 4
        color: K.Style.colors.activeIndicator
        visible: item.selected
    }

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.bold: true
        font.family: K.Style.fontFamily
        color: item.selected ? K.Style.colors.highlightText : K.Style.colors.darkText
        text: item.tabTitle
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: K.Style.colors.lightDivider
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: true
        onClicked: item.clicked()
    }
}
