import QtQuick 2.15
import Kalvos 1.0 as K
import windows.Notifications 1.0

// The popup of an incoming chat or file offer (rootWindow). A click anywhere accepts it. Names and
// texts come from other people: plain text.
CommunicationNotification {
    id: popup
    objectName: "chatNotification"

    readonly property QtObject session: rootWindow.session
    readonly property QtObject contact: session ? session.contact : null
    readonly property bool group: session !== null && (session.state & 8) !== 0
    readonly property string contactName: contact ? contact.uiName : ""
    readonly property bool myRoom: session !== null && session.isMyRoomSession !== undefined && session.isMyRoomSession

    helper: qmlHelper
    avatarUrl: group ? (myRoom ? "qrc:/presence/avatar_myroom.png" : "qrc:/presence/avatar_group.png") : ""
    headerText: {
        if (!group)
            return contactName
        return myRoom ? qsTr("My Room (%1)").arg(contactName) : qsTr("Group Chat (%1)").arg(contactName)
    }
    onCloseClicked: rootWindow.chatNotificationIgnored()

    MouseArea {
        parent: popup
        anchors.fill: parent
        z: -1
        onClicked: rootWindow.chatNotificationAccepted()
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
        text: rootWindow.type === K.CommsNotification.FiletransferNotification ? qsTr("Incoming file transfer") : ""
    }
}
