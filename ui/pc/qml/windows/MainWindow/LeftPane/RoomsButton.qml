import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Badge 1.0

// The rooms button. With project rooms it opens the rooms view; without them it starts the user's
// My Room, and contacts dropped on it are invited there. Guests waiting to join are counted on it.
ViewButton {
    id: roomsButton

    readonly property QtObject window: pane ? pane.mainWindow : null
    readonly property bool projectRooms: window !== null && window.configXml !== null
                                         && window.configXml.projectRoomsEnabled
    readonly property QtObject guests: pane ? pane.guests : null
    readonly property int pendingGuests: guests ? guests.myroomPendingGuestsCount : 0

    function roomsToolTip() {
        if (pendingGuests > 0)
            return (pendingGuests + (pendingGuests === 1 ? qsTr(" Pending Request to Join")
                                                         : qsTr(" Pending Requests to Join"))).trim()
        var text = projectRooms ? qsTr("Rooms\n") : ""
        if (window !== null && window.myRoomReady && typeof window.getMyRoomToolTip === "function")
            text += window.getMyRoomToolTip()
        return text.trim()
    }

    buttonEnabled: window !== null && window.xmppConnected && (projectRooms || window.myRoomReady)
    acceptRightClick: true
    takesLeftClick: true
    toolTip: roomsToolTip()
    onRightClicked: {
        if (pane.menus)
            pane.menus.showMyRoomMenu(true)
    }
    onLeftClicked: {
        if (projectRooms)
            pane.selectView(buttonType)
        else
            window.startMyRoom("")
    }

    K.DropArea {
        objectName: "myRoomDropArea"

        anchors.fill: parent
        enabled: !roomsButton.projectRooms && roomsButton.buttonEnabled
        mimeTypes: ["application/zarn.contact"]
        onDrop: roomsButton.window.startMyRoom(event.data.text)
    }

    Badge {
        objectName: "guestsBadge"

        anchors { right: parent.right; top: parent.top }
        useExtendedMargin: true
        badgeText: roomsButton.guests ? String(roomsButton.guests.myroomPendingGuestsCountText) : ""
        visible: roomsButton.pendingGuests > 0 && !roomsButton.active
    }
}
