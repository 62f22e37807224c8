import QtQuick 2.15
import Kalvos 1.0 as K
import windows.Notifications 1.0

// The popup of an incoming chat or file offer (rootWindow): who, when, what it is about, and the
// chat icon. A click anywhere accepts it. Names and texts come from other people: plain text.
CommunicationNotification {
    id: popup
    objectName: "chatNotification"

    readonly property QtObject session: rootWindow.session
    readonly property QtObject contact: session ? session.contact : null
    readonly property QtObject chat: session && session.chat ? session.chat : null
    readonly property bool fileOffer: rootWindow.type === K.CommsNotification.FiletransferNotification
    readonly property bool group: session !== null && (session.state & 8) !== 0
    readonly property string contactName: contact ? contact.uiName : ""
    readonly property bool myRoom: session !== null && session.isMyRoomSession !== undefined && session.isMyRoomSession

    helper: qmlHelper
    avatarContact: contact
    avatarUrl: group ? (myRoom ? "qrc:/presence/avatar_myroom.png" : "qrc:/presence/avatar_group.png") : ""
    headerText: {
        if (!group)
            return contactName
        if (myRoom)
            return qsTr("My Room (%1)").arg(qmlHelper.isolated(contactName))
        // A room has no contact of its own: the chat names it.
        return qsTr("Group Chat (%1)").arg(qmlHelper.isolated(chat ? chat.contactName : ""))
    }
    secondText: chat && chat.timeStamp ? qmlHelper.formatDateTime(chat.timeStamp) : ""
    onCloseClicked: rootWindow.chatNotificationIgnored()

    MouseArea {
        parent: popup
        anchors.fill: parent
        z: -1
        onClicked: rootWindow.chatNotificationAccepted()
    }

    // By keyboard the message is the popup's first stop: Return, Enter or Space opens the chat as a
    // click on the popup does.
    Item {
        objectName: "openStop"
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true
                rootWindow.chatNotificationAccepted()
            }
        }
        Rectangle {
            objectName: "keyFocusFrame"
            anchors.fill: parent
            anchors.margins: -2
            color: "transparent"
            border.width: 1
            border.color: K.Style.colors.activeBackground
            visible: parent.activeFocus
        }
    }

    Text {
        objectName: "messageText"
        width: parent.width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        font.pixelSize: 13
        font.family: K.Style.fontFamily
        color: K.Style.colors.toasterText
        text: {
            if (popup.fileOffer)
                return qsTr("Incoming file transfer")
            // Who asks the user into a room, and why in their own words.
            var lines = []
            if (popup.chat !== null && popup.chat.inviter)
                lines.push(qsTr("Invited by %1").arg(qmlHelper.isolated(popup.chat.inviter)))
            if (popup.chat !== null && popup.chat.reason !== "")
                lines.push(popup.chat.reason)
            if (lines.length > 0)
                return lines.join("\n")
            if (!popup.group && popup.session !== null && popup.session.webcollab)
                return qsTr("Click to open share")
            return ""
        }
    }

    Image {
        objectName: "chatIcon"
        parent: popup
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        source: "qrc:/windows/MainWindow/chat_normal.png"
        visible: qmlHelper.checkResource(source)
    }
}
