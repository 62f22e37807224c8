import QtQuick 2.15
import Kalvos 1.0
import Kalvos 1.0 as K
import controls.ScrollBar 1.0
import controls.Indicators 1.0
import components 1.0

// The rooms pane: My Room, the user's rooms and the public rooms under their headers. The list's
// current row is the selected room; keyboard travel passes over the headers.
Rectangle {
    id: roomsList

    property alias listView: list
    required property QtObject mainWindow
    // The rooms list the chat controller keeps (a ChatRoomsFilter).
    required property QtObject rooms
    required property K.QmlHelper helper
    property QtObject menus: null
    property QtObject guests: null
    // Tells when another list took the focus.
    property QtObject focusItems: null
    property bool online: false

    signal showTooltip(string text)
    signal hideTooltip()

    color: K.Style.colors.whiteBackground
    clip: true

    function isHeader(row) {
        return row >= 0 && row < list.count
               && rooms.data(rooms.index(row, 0), ChatRoomsModel.TypeRole) === ChatRoomsModel.TypeGroup
    }
    // One row on, over the headers; the list stays at its ends.
    function step(forward) {
        var row = list.currentIndex
        do {
            row += forward ? 1 : -1
        } while (row >= 0 && row < list.count && isHeader(row))
        if (row >= 0 && row < list.count)
            list.currentIndex = row
    }

    onVisibleChanged: {
        if (visible)
            list.forceActiveFocus()
    }

    Connections {
        target: roomsList.focusItems
        function onFocusItemChanged() { list.currentIndex = -1 }
    }

    Item {
        id: fetching
        objectName: "roomsFetching"
        anchors.horizontalCenter: parent.horizontalCenter
        y: roomsList.mainWindow.searchText === "" ? 90 : 36
        width: childrenRect.width
        height: childrenRect.height
        visible: roomsList.rooms.fetchingRooms

        AnimatedImage {
            id: spinner
            source: "qrc:/loading_icon.gif"
            playing: fetching.visible
        }
        Text {
            anchors.left: spinner.right
            anchors.leftMargin: 6
            anchors.verticalCenter: spinner.verticalCenter
            text: qsTr("Searching for rooms")
            font.pixelSize: 11
            font.family: K.Style.fontFamily
            color: K.Style.colors.darkText
        }
    }

    ListView {
        id: list
        objectName: "roomsListView"
        anchors.left: parent.left
        anchors.right: scrollBar.visible ? scrollBar.left : parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        focus: true
        currentIndex: -1
        highlightFollowsCurrentItem: false
        model: roomsList.rooms

        // Where the current row was, to pass over a header in the direction of travel.
        property int previousIndex: -1
        onCurrentIndexChanged: {
            const from = previousIndex
            if (roomsList.isHeader(currentIndex)) {
                const down = currentIndex > from
                var row = currentIndex
                while (roomsList.isHeader(row))
                    row += down ? 1 : -1
                // Nothing beyond the header: back to where the travel started.
                currentIndex = row >= 0 && row < count ? row : from
                return
            }
            previousIndex = currentIndex
        }
        onCountChanged: previousIndex = currentIndex

        delegate: Loader {
            id: rowLoader
            readonly property bool isGroup: model.type === ChatRoomsModel.TypeGroup
            sourceComponent: isGroup ? groupRow : roomRow

            Component {
                id: groupRow
                RoomGroupDelegate {
                    objectName: "roomGroup_" + model.roomType
                    listView: list
                    rowIndex: index
                    roomType: model.roomType
                }
            }
            Component {
                id: roomRow
                ChatRoomDelegate {
                    objectName: "room_" + model.jid
                    listView: list
                    rowIndex: index
                    jid: model.jid
                    roomName: model.roomName
                    roomType: model.roomType
                    mainWindow: roomsList.mainWindow
                    rooms: roomsList.rooms
                    helper: roomsList.helper
                    menus: roomsList.menus
                    guests: roomsList.guests
                    online: roomsList.online
                    onShowTooltip: roomsList.showTooltip(text)
                    onHideTooltip: roomsList.hideTooltip()
                }
            }
        }

        // The Menu key and Shift+F10 open the current row's menu.
        K.MenuKeys.onRequested: {
            const row = list.currentItem !== null ? list.currentItem.item : null
            if (row && typeof row.openContextMenu === "function")
                row.openContextMenu(Qt.NoModifier)
        }

        KeyStep { id: keyStep }
        Keys.onPressed: {
            keyStep.press(event)
            if (keyStep.isTab(event.key))
                event.accepted = true
        }
        Keys.onReleased: {
            event.accepted = true
            const pressed = keyStep.release(event).key
            if (pressed === Qt.Key_Tab)
                roomsList.step(true)
            else if (pressed === Qt.Key_Backtab)
                roomsList.step(false)
            else if (pressed !== Qt.Key_Down && pressed !== Qt.Key_Up)
                return
            roomsList.mainWindow.roomsSelectionChanged(list.currentIndex)
            list.forceActiveFocus()
        }
    }

    FocusFrame {
        target: list
    }

    ScrollBar {
        id: scrollBar
        anchors.top: list.top
        anchors.bottom: list.bottom
        anchors.right: parent.right
        flickableArea: list
    }
}
