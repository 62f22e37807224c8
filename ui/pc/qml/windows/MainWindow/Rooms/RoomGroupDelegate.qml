import QtQuick 2.15
import Kalvos 1.0
import Kalvos 1.0 as K

// A header of the rooms list: "My Room" above the user's own room, "All Rooms" above the others.
Item {
    id: header

    // The header's row; the first has no space above it.
    required property int rowIndex
    required property int roomType
    property ListView listView: null

    width: listView ? listView.width : 200
    height: bar.height + bar.y + 2

    Rectangle {
        id: bar
        objectName: "roomGroupBar"
        y: header.rowIndex === 0 ? 0 : 2
        width: parent.width
        height: 22
        color: K.Style.colors.mediumBackground

        Rectangle { width: parent.width; height: 1; anchors.top: parent.top; color: K.Style.colors.darkDivider }
        Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: K.Style.colors.darkDivider }

        Text {
            objectName: "roomGroupTitle"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: header.roomType === ChatRoomsModel.MyRoom ? qsTr("My Room") : qsTr("All Rooms")
            font.pixelSize: 11
            font.bold: true
            font.family: K.Style.fontFamily
            color: K.Style.colors.darkText
            style: Text.Raised
            styleColor: K.Style.colors.darkTextShadow
            elide: Text.ElideRight
        }
    }
}
