import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import windows.Notifications 1.0

// A guest asks to join the user's room (rootWindow): Accept (only for a usable name) and Decline.
// The guest names themselves: plain text.
CommunicationNotification {
    id: popup
    objectName: "guestNotification"

    readonly property QtObject session: rootWindow.session
    readonly property QtObject guest: rootWindow.contact
    readonly property string guestName: guest ? guest.name : ""
    readonly property bool nameAcceptable: guest !== null && guestName.length > 2

    helper: qmlHelper
    avatarUrl: "qrc:/presence/avatar.png"
    onCloseClicked: rootWindow.close()

    function answer(accepted) {
        const jid = guest ? guest.jid : ""
        if (session && accepted)
            session.guests.admit(jid)
        else if (session)
            session.guests.turnAway(jid)
        rootWindow.close()
    }

    Text {
        objectName: "guestText"
        // Clear of the close button.
        width: parent.width - 20
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.bold: true
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: K.Style.colors.toasterText
        text: qsTr("%1 (guest) requests to join your room.").arg(popup.nameAcceptable ? qmlHelper.isolated(popup.guestName) : qsTr("Unknown"))
    }

    Row {
        anchors.bottom: parent.bottom
        spacing: 10

        TextButton {
            objectName: "acceptButton"
            visible: popup.nameAcceptable
            width: 70
            height: 30
            label.text: qsTr("Accept")
            keyboardFocusable: true
            onClicked: popup.answer(true)
        }
        TextButton {
            objectName: "declineButton"
            width: 70
            height: 30
            label.text: qsTr("Decline")
            keyboardFocusable: true
            onClicked: popup.answer(false)
        }
    }
}
