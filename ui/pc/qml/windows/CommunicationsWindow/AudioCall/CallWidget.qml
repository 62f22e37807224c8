import QtQuick 2.15
import Kalvos 1.0 as K

// The contact card of an audio call (rootWindow is the window): the other party's picture, name,
// what the call is doing, and the party's presence, location and status. Names and texts are other
// people's: plain text.
Rectangle {
    id: callWidget
    objectName: "callWidget"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property QtObject contact: session ? session.contact : null
    readonly property QtObject call: session ? session.call : null
    // The party as the call names it, else as the contact list does.
    readonly property string partyName: call && call.displayName ? call.displayName
                                                                 : contact && contact.uiName ? contact.uiName : ""
    readonly property string stateText: call && window && window.commsSessionUiHelper
                                        ? window.commsSessionUiHelper.getCallStateText(call.state)
                                          + (window.languageChangeProperty || "") : ""
    readonly property QtObject presence: contact && contact.presence ? contact.presence : null
    readonly property bool online: presence !== null && presence.online
    readonly property bool showPicture: typeof profilePictureHelper !== "undefined" && profilePictureHelper !== null
                                        && profilePictureHelper.showProfilePictures
    readonly property string timeText: presence ? qmlHelper.formatTime(presence.date) : ""
    readonly property font locationFont: Qt.font({ family: zarnStyle.fontFamily, pixelSize: 11 })

    color: "white"

    Rectangle {
        id: avatarFrame
        objectName: "callAvatar"
        x: 10
        y: 10
        width: visible ? avatar.width + 2 : 0
        height: 52
        // Nothing to draw (no picture, and no initials: a number, a service code) leaves no empty frame.
        visible: callWidget.showPicture && avatar.item !== null && avatar.item.size.width > 0
        color: "transparent"
        border.width: 1
        border.color: zarnStyle.colors.mediumDivider

        // The picture where a presence has one; else the party's initials.
        Loader {
            id: avatar
            x: 1
            y: 1
            width: 50
            height: 50
            sourceComponent: callWidget.presence !== null ? pictureAvatar : initialsAvatar
        }
        Component {
            id: pictureAvatar
            K.Pixmap {
                crop: true
                maxSize: Qt.size(50, 50)
                pixmap: callWidget.presence.avatar
                fallbackName: callWidget.contact ? callWidget.contact.uiName : callWidget.partyName
            }
        }
        Component {
            id: initialsAvatar
            K.Pixmap {
                objectName: "callAvatarInitials"
                crop: true
                maxSize: Qt.size(50, 50)
                fallbackName: callWidget.partyName
            }
        }
    }

    Image {
        id: presenceIcon
        objectName: "callPresenceIcon"
        anchors.left: avatarFrame.visible ? avatarFrame.right : parent.left
        anchors.top: avatarFrame.top
        source: callWidget.presence ? qmlHelper.getPresenceIcon(callWidget.presence.internalPresence, true) : ""
    }

    Column {
        id: lines
        anchors.left: presenceIcon.right
        anchors.leftMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: avatarFrame.top
        spacing: 2

        Text {
            objectName: "callPartyName"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: zarnStyle.fontFamily
            font.pixelSize: 13
            font.bold: true
            color: zarnStyle.colors.darkText
            text: callWidget.partyName
        }
        Text {
            objectName: "callStateText"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: zarnStyle.fontFamily
            font.pixelSize: 11
            color: zarnStyle.colors.mediumText
            text: callWidget.stateText
        }
        Row {
            visible: callWidget.online
            spacing: 3
            width: parent.width

            Text {
                id: locationText
                objectName: "callLocationText"
                width: Math.max(0, Math.min((callWidget.window ? callWidget.window.calcTextWidth(text, callWidget.locationFont) : 0) + 1,
                                            lines.width - timeLabel.width - 3))
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: callWidget.locationFont
                color: zarnStyle.colors.darkText
                text: callWidget.presence ? callWidget.presence.location : ""
            }
            Text {
                id: timeLabel
                objectName: "callTimeText"
                textFormat: Text.PlainText
                font: callWidget.locationFont
                color: zarnStyle.colors.mediumText
                text: callWidget.timeText
            }
        }
        Text {
            objectName: "callStatusText"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: zarnStyle.fontFamily
            font.pixelSize: 11
            color: zarnStyle.colors.mediumText
            text: callWidget.presence ? callWidget.presence.statusText : ""
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            var strip = rootWindow.notificationswidget
            if (strip && strip.visible)
                strip.closeContactList()
        }
    }
}
