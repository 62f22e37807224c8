import QtQuick 2.15
import Kalvos 1.0 as K
import "ParticipantValues.js" as Values

// One participant of a conference or room: picture, presence, name, what the participant is, and the
// status buttons. Names are other people's: plain text.
Rectangle {
    id: row

    property QtObject participant: null
    property QtObject contact: null
    property int chatAffiliation: -1
    property int callRole: -1
    property int rowIndex: -1
    property bool isSelected: false
    property bool isLast: false
    // The platform's participant type (its enumerations), or null.
    property var types: null
    property K.QmlHelper helper: null
    property QtObject selector: null
    property bool newInterface: false
    property bool showPictures: false
    property bool groupSession: false
    property bool muteControl: false
    // The own participant's menu is allowed.
    property bool ownMenuAllowed: false
    property bool ownMenuActive: false
    // The user watches or presents the share (new interface: the share sign shows only then).
    property bool viewingOrSharing: false
    // The user holds the floor of a running share of the newer share library (old interface).
    property bool floorHolderOfNewShare: false
    property string languageChange: ""

    readonly property bool isOwn: participant !== null && participant.isMe === true
    readonly property bool pending: Values.isPendingChat(types, chatAffiliation)
    readonly property bool guest: Values.isGuest(types, chatAffiliation)
    readonly property bool muted: participant !== null && participant.muted === true
    readonly property bool ownMutedLine: newInterface && isOwn && groupSession && muted
    readonly property bool hovered: rowMouse.containsMouse
    // The contact's name, else the name the participant came with.
    readonly property string displayName: contact !== null ? contact.uiName
                                                           : participant !== null && participant.name ? participant.name : ""
    property bool unmuteSent: false
    property bool contactAddedShown: false
    readonly property string secondLine: {
        languageChange
        if (newInterface) {
            if (ownMutedLine)
                return qsTr("Muted line on server")
            if (chatAffiliation === Values.value(types, "Owner"))
                return qsTr("Owner")
            return isOwn ? qsTr("You") : ""
        }
        var notInShare = floorHolderOfNewShare && Values.hasState(participant, types, "Chat")
                         && !Values.hasState(participant, types, "Webcollab")
        return Values.roleText(types, chatAffiliation, callRole, notInShare, {
            pendingChat: qsTr("pending chat"), notInShare: qsTr("not in share"), owner: qsTr("owner"),
            moderator: qsTr("moderator"), participant: qsTr("participant"), pendingCall: qsTr("pending call")
        })
    }

    // The participants' menu, as a right click opens it: a row that is not selected is selected first.
    function openContextMenu(modifiers) {
        if (!isSelected)
            selectRequested(rowIndex, modifiers)
        menuRequested(isOwn)
    }

    signal selectRequested(int index, int modifiers)
    signal menuRequested(bool ownRow)
    signal actionRequested(int actionId)
    signal hoverCardRequested()
    signal hoverCardHidden()
    signal muteRequested()
    signal unmuteLineRequested()
    signal guestAccepted()
    signal guestDeclined()
    signal showTooltip(string text)
    signal hideTooltip()

    objectName: "participantRow_" + rowIndex
    // The old interface shows the user above the list (OwnInformation): not a second time in it.
    visible: newInterface || !isOwn
    height: visible ? 35 : 0
    color: {
        if (isSelected && hovered)
            return helper !== null ? helper.getSaturatedColor(K.Style.colors.lightActiveBackground, 2.0)
                                   : K.Style.colors.lightActiveBackground
        return isSelected || hovered ? K.Style.colors.lightActiveBackground : K.Style.colors.whiteBackground
    }

    onMutedChanged: unmuteSent = false

    Connections {
        target: row.contact
        ignoreUnknownSignals: true
        function onContactAdded() {
            addedFlash.restart()
        }
    }

    // A contact just added to the list lights the row up for a moment.
    Rectangle {
        id: addedOverlay
        anchors.fill: parent
        color: K.Style.colors.activeBackground
        opacity: 0

        SequentialAnimation {
            id: addedFlash
            onStarted: row.contactAddedShown = true
            onStopped: row.contactAddedShown = false
            NumberAnimation { target: addedOverlay; property: "opacity"; to: 1; duration: 300 }
            PauseAnimation { duration: 1400 }
            NumberAnimation { target: addedOverlay; property: "opacity"; to: 0; duration: 300 }
        }
    }

    Timer {
        id: hoverTimer
        interval: 200
        onTriggered: {
            if (rowMouse.containsMouse)
                row.hoverCardRequested()
        }
    }

    // Ten seconds without the server's answer show the muted line again.
    Timer {
        id: unmuteTimer
        interval: 10000
        onTriggered: row.unmuteSent = false
    }

    MouseArea {
        id: rowMouse
        objectName: "participantRowMouse_" + row.rowIndex
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property bool pressSelected: false

        onEntered: hoverTimer.restart()
        onExited: {
            hoverTimer.stop()
            row.hoverCardHidden()
        }
        onPressed: {
            if (mouse.button !== Qt.RightButton && !row.isSelected) {
                row.selectRequested(row.rowIndex, mouse.modifiers)
                pressSelected = true
            }
        }
        onClicked: {
            hoverTimer.stop()
            row.hoverCardHidden()
            var right = mouse.button === Qt.RightButton
            if (!right && !pressSelected)
                row.selectRequested(row.rowIndex, mouse.modifiers)
            pressSelected = false
            if (right)
                row.openContextMenu(mouse.modifiers)
        }
        onDoubleClicked: {
            if (row.guest)
                return
            var onAvatar = avatar.visible && avatar.contains(mapToItem(avatar, mouse.x, mouse.y))
            row.actionRequested(onAvatar && mouse.modifiers === Qt.NoModifier ? K.Action.VCardContact : K.Action.Chat)
        }
    }

    Row {
        id: content
        x: row.newInterface ? 20 : 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Item {
            id: avatar
            objectName: "participantAvatar"
            width: 24
            height: 24
            visible: row.showPictures
            anchors.verticalCenter: parent.verticalCenter

            Loader {
                anchors.fill: parent
                active: avatar.visible && row.contact !== null && row.contact.presence
                sourceComponent: K.Pixmap {
                    crop: true
                    maxSize: Qt.size(24, 24)
                    pixmap: row.contact.presence.avatar
                    fallbackName: row.contact.uiName
                }
            }
        }

        Image {
            objectName: "participantPresence"
            width: 18
            height: 17
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.guest
            source: row.helper !== null && row.contact !== null && row.contact.presence
                    ? row.helper.getPresenceIcon(row.contact.presence.internalPresence, false) : ""
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - content.x - avatar.width - 18 - 8 - statusButtons.width - 10

            Text {
                objectName: "participantName"
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.family: K.Style.fontFamily
                font.pixelSize: 12
                color: row.contactAddedShown ? K.Style.colors.whiteText
                                             : row.pending ? K.Style.colors.mediumText : K.Style.colors.blackText
                text: row.contactAddedShown ? qsTr("Contact Added") + row.languageChange
                                            : row.displayName
            }
            Text {
                objectName: "participantSecondLine"
                width: parent.width
                visible: text !== "" && !(row.ownMutedLine && row.unmuteSent)
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.family: K.Style.fontFamily
                font.pixelSize: 9
                color: row.ownMutedLine ? K.Style.colors.highlightText : K.Style.colors.listSecondLineText
                text: row.secondLine

                MouseArea {
                    anchors.fill: parent
                    enabled: row.ownMutedLine && !row.unmuteSent
                    hoverEnabled: true
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: {
                        row.unmuteSent = true
                        unmuteTimer.restart()
                        row.unmuteLineRequested()
                    }
                    onEntered: row.showTooltip(qsTr("Click to unmute line on server") + row.languageChange)
                    onExited: row.hideTooltip()
                }
            }
        }
    }

    ParticipantStatusButtons {
        id: statusButtons
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        participant: row.participant
        types: row.types
        chatAffiliation: row.chatAffiliation
        helper: row.helper
        muteControl: row.muteControl
        shareVisible: !row.newInterface || row.viewingOrSharing
        ownMenuShown: row.newInterface && row.isOwn && row.ownMenuAllowed
        ownMenuActive: row.ownMenuActive
        languageChange: row.languageChange
        onMuteClicked: row.muteRequested()
        onAcceptGuest: row.guestAccepted()
        onDeclineGuest: row.guestDeclined()
        onOwnMenuClicked: row.menuRequested(true)
        onCallButtonEntered: row.hoverCardHidden()
        onShowTooltip: text => row.showTooltip(text)
        onHideTooltip: row.hideTooltip()
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        visible: !row.isLast
        color: K.Style.colors.lightDivider
    }
}
