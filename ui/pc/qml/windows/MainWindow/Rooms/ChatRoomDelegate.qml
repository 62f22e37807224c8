import QtQuick 2.15
import Kalvos 1.0
import Kalvos 1.0 as K

// A room of the rooms list: its icon and name. A click makes it the list's current row; a right
// click opens its menu, a double click joins it, while the chat service is connected.
Item {
    id: room

    required property int rowIndex
    required property string jid
    required property string roomName
    required property int roomType
    property ListView listView: null
    // The main window: My Room's readiness, tool tip and start, the search text, the selection.
    required property QtObject mainWindow
    required property QtObject rooms
    required property K.QmlHelper helper
    property QtObject menus: null
    property QtObject guests: null
    // The chat service is up and the program is not offline.
    property bool online: false

    readonly property bool isMyRoom: roomType === ChatRoomsModel.MyRoom
    readonly property bool isSelected: listView !== null && listView.currentIndex === rowIndex
    readonly property bool hovered: area.containsMouse
    readonly property string shownName: isMyRoom ? qsTr("My Room") : helper.stripWhiteSpaceChars(roomName)

    signal showTooltip(string text)
    signal hideTooltip()

    width: listView ? listView.width : 200
    height: 24

    Rectangle {
        anchors.fill: parent
        color: {
            var active = K.Style.colors.lightActiveBackground
            if (room.isSelected && room.hovered)
                return room.helper.getSaturatedColor(active, 2.0)
            if (room.isSelected || room.hovered)
                return active
            return K.Style.colors.whiteBackground
        }
    }

    Rectangle {
        id: icon
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 17
        height: 17
        color: "transparent"
        border.width: 1
        border.color: K.Style.colors.mediumDivider
        Image {
            objectName: "roomIcon"
            anchors.fill: parent
            source: room.isMyRoom ? "qrc:/presence/avatar_myroom.png" : "qrc:/presence/avatar_publicroom.png"
            // Drawn for the popups' larger frame.
            sourceSize.width: 17
            sourceSize.height: 17
        }
    }

    Text {
        id: name
        objectName: "roomName"
        anchors.left: icon.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        font.bold: room.isMyRoom && room.guests !== null && room.guests.myroomPendingGuestsCount > 0
        color: K.Style.colors.blackText
        // Room names are other people's data: plain text, or escaped HTML around the search hit.
        readonly property bool showHit: !room.isMyRoom && room.mainWindow.searchText !== ""
        textFormat: showHit ? Text.RichText : Text.PlainText
        clip: showHit
        text: {
            if (!showHit)
                return room.shownName
            var style = "color:" + K.Style.colors.whiteText + ";background-color:" + K.Style.colors.activeBackground
            return room.helper.modifyStyle(room.shownName, room.mainWindow.searchText, style)
        }
    }

    // The room's menu, as a right click on the current row opens it.
    function openContextMenu(modifiers) {
        if (!online || !isSelected || !menus)
            return
        if (!isMyRoom)
            menus.showChatRoomMenu(jid, roomName)
        else if (mainWindow.myRoomReady)
            menus.showMyRoomMenu()
    }

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onEntered: {
            if (room.isMyRoom)
                room.showTooltip(room.mainWindow.getMyRoomToolTip().trim())
        }
        onExited: room.hideTooltip()
        onClicked: {
            if (!room.listView)
                return
            if (room.isSelected && (mouse.modifiers & Qt.ControlModifier))
                room.listView.currentIndex = -1
            else
                room.listView.currentIndex = room.rowIndex
            if (!room.online)
                return
            if (mouse.button === Qt.RightButton)
                room.openContextMenu(mouse.modifiers)
            room.mainWindow.roomsSelectionChanged(room.rowIndex)
        }
        onDoubleClicked: {
            if (!room.online || mouse.button !== Qt.LeftButton)
                return
            if (!room.isMyRoom)
                room.rooms.joinRoom(room.jid)
            else if (room.mainWindow.myRoomReady)
                room.mainWindow.startMyRoom()
        }
    }
}
