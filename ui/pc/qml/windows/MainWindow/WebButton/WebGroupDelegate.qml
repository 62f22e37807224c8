import QtQuick 2.15
import Kalvos 1.0 as K

// A group's header; a click opens or closes it.
Rectangle {
    id: header

    property QtObject group: null
    property string activeLang: ""
    property string defaultLang: ""

    height: 21
    color: K.Style.colors.mediumBackground

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: K.Style.colors.darkDivider }
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: K.Style.colors.darkDivider }

    Text {
        objectName: "groupTitle"
        anchors { left: parent.left; leftMargin: 5; right: parent.right; verticalCenter: parent.verticalCenter }
        textFormat: Text.PlainText
        elide: Text.ElideRight
        text: header.group ? (header.group.expanded ? "\u25BC " : "\u25BA ")
                             + qsTr("%1 (%2)").arg(header.group.getName(header.activeLang, header.defaultLang))
                                              .arg(header.group.getLinkCount()) : ""
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.darkText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: header.group.expanded = !header.group.expanded
    }
}
