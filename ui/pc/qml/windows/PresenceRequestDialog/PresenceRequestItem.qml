import QtQuick 2.15
import Kalvos 1.0 as K

// One person who asks to see the user's presence: name and address (their own words, so plain
// text), Accept and Decline.
Item {
    id: item

    property string name
    property string jid
    property string acceptText
    property string declineText

    signal accepted
    signal declined

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: acceptButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            objectName: "requestName"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            font.family: K.Style.fontFamily
            text: item.name
        }

        Text {
            objectName: "requestJid"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            font.family: K.Style.fontFamily
            text: item.jid
        }
    }

    RequestButton {
        id: acceptButton

        objectName: "acceptButton"
        anchors.right: declineButton.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 70
        label.text: item.acceptText
        onPressed: item.accepted()
    }

    RequestButton {
        id: declineButton

        objectName: "declineButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 70
        label.text: item.declineText
        onPressed: item.declined()
    }
}
