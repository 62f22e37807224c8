import QtQuick 2.15
import Kalvos 1.0 as K

// The user's own presence at the top of the main window: picture, availability, location and
// status text. Everything shown of the presence is the service's (and may be other people's)
// text: plain text only.
Item {
    id: presenceInfo

    // The main window: its connection state, the picture commands and the availability menu.
    required property QtObject mainWindow
    required property K.QmlHelper helper
    property QtObject currentContact: null
    // The presence helper (texts, the location dialog) and the menu handler.
    property QtObject presenceTexts: null
    property QtObject menus: null
    property string languageChangeProperty: ""
    readonly property var ownPresence: currentContact ? currentContact.presence : null
    readonly property bool online: ownPresence !== null && ownPresence.online
    readonly property bool xmppConnected: mainWindow.xmppConnected
    property alias freetextContainsMouse: statusMouse.containsMouse

    signal showTooltip(string text)
    signal hideTooltip()

    implicitHeight: mainWindow.ownPresenceExpanded ? 63 : 0
    clip: true

    Rectangle {
        id: avatarFrame
        objectName: "avatarFrame"

        x: 7
        y: 5
        width: 27
        height: 27
        color: "transparent"
        border.width: 1
        border.color: K.Style.colors.mediumDivider

        K.Pixmap {
            id: avatar
            objectName: "avatar"

            x: 1
            y: 1
            width: 25
            height: 25
            crop: true
            maxSize: Qt.size(25, 25)
            pixmap: presenceInfo.ownPresence ? presenceInfo.ownPresence.avatar : undefined
            fallbackName: presenceInfo.currentContact ? presenceInfo.currentContact.uiName : ""
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: function(mouse) {
                presenceInfo.hideTooltip()
                if (mouse.button === Qt.RightButton && presenceInfo.xmppConnected && presenceInfo.menus)
                    presenceInfo.menus.showOwnContactMenu(false)
            }
            onDoubleClicked: {
                presenceInfo.hideTooltip()
                if (presenceInfo.online && presenceInfo.xmppConnected)
                    presenceInfo.mainWindow.changeAvatar()
            }
        }
        DropArea {
            objectName: "avatarDropArea"
            anchors.fill: parent
            keys: ["text/uri-list"]
            onDropped: function(drop) {
                if (presenceInfo.online && drop.hasUrls && drop.urls.length > 0)
                    presenceInfo.ownPresence.setAvatarPath(drop.urls[0].toString())
            }
        }
    }

    Row {
        id: availability
        objectName: "availability"

        anchors { left: avatarFrame.right; leftMargin: 8; top: avatarFrame.top }
        spacing: 4

        Text {
            id: availabilityText
            objectName: "availabilityText"

            text: presenceInfo.presenceTexts && presenceInfo.ownPresence
                ? presenceInfo.presenceTexts.availabilityText(presenceInfo.ownPresence.internalPresence) : ""
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.family: K.Style.fontFamily
            color: K.Style.colors.blackText
        }
        Text {
            anchors.verticalCenter: availabilityText.verticalCenter
            text: "\u25BC"
            font.pixelSize: 8
            font.family: K.Style.fontFamily
            color: K.Style.colors.blackText
        }
    }
    MouseArea {
        objectName: "availabilityMouse"

        anchors.fill: availability
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: {
            if (!presenceInfo.xmppConnected && !presenceInfo.mainWindow.offlineMode)
                presenceInfo.showTooltip(qsTr("Presence disabled due to connectivity issues")
                    + presenceInfo.languageChangeProperty)
        }
        onExited: presenceInfo.hideTooltip()
        onClicked: {
            presenceInfo.hideTooltip()
            var below = availability.mapToItem(null, 0, availability.height)
            presenceInfo.mainWindow.popupAvailabilityMenu(Qt.point(below.x, below.y))
        }
    }

    Timer {
        id: clock
        objectName: "presenceClock"

        property int minutes: 0
        // Due just after the next full minute.
        function untilNextMinute() { return 60000 - Date.now() % 60000 + 50 }

        interval: untilNextMinute()
        running: locationRow.visible && presenceInfo.ownPresence !== null
        repeat: true
        onTriggered: {
            minutes += 1
            interval = untilNextMinute()
        }
    }

    LocationRow {
        id: locationRow
        objectName: "locationRow"

        anchors { left: availability.left; right: parent.right; rightMargin: 5; top: availability.bottom }
        visible: presenceInfo.mainWindow.configXml !== null && presenceInfo.mainWindow.configXml.locationEnabled
        enabled: presenceInfo.online
        location: presenceInfo.ownPresence ? presenceInfo.ownPresence.location : ""
        // The clock at the user's location, read again at every minute.
        time: {
            clock.minutes
            var presence = presenceInfo.ownPresence
            return presence && presence.date ? presenceInfo.helper.formatTime(presence.currentDate()) : ""
        }
        languageChangeProperty: presenceInfo.languageChangeProperty
        onClicked: {
            if (presenceInfo.xmppConnected && presenceInfo.presenceTexts)
                presenceInfo.presenceTexts.showLocationPublish()
        }
    }

    StatusTextEdit {
        id: statusText
        objectName: "statusText"

        anchors { left: parent.left; leftMargin: 5; right: parent.right; rightMargin: 5; bottom: parent.bottom }
        presence: presenceInfo.ownPresence
        editable: presenceInfo.xmppConnected
        enabled: presenceInfo.online
        emptyText: qsTr("What's on your mind?") + presenceInfo.languageChangeProperty
        MouseArea {
            id: statusMouse
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton
            onPressed: function(mouse) {
                statusText.forceActiveFocus()
                mouse.accepted = false
            }
        }
    }
}
