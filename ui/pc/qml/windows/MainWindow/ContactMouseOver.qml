import QtQuick 2.15
import Kalvos 1.0 as K

// The hover card (rootView): a contact's presence, location and status, or a history entry's
// details. Everything it shows comes from other people or the service, so it is plain text.
Rectangle {
    id: card
    objectName: "contactMouseOver"

    readonly property var contact: rootView.contact
    readonly property var entry: rootView.timelineEntry
    readonly property var presence: contact && contact.presence ? contact.presence : null
    readonly property int maxNameLength: 150
    // A chat-room member's affiliation, as the communications windows number it.
    readonly property var affiliationTexts: ({ 1: qsTr("pending chat"), 2: qsTr("owner"), 3: qsTr("moderator") })
    readonly property string affiliationText: affiliationTexts[rootView.affiliation] !== undefined
                                              ? affiliationTexts[rootView.affiliation] : ""
    readonly property string nameText: {
        var name = contact && contact.uiName ? contact.uiName : (entry && entry.username ? entry.username : "")
        if (name.length === 0)
            return qsTr("Unknown")
        return name.length > maxNameLength ? name.substring(0, maxNameLength) + "..." : name
    }
    readonly property string entryText: entry ? entryDetails() : ""
    readonly property string locationText: {
        if (entry || !presence)
            return ""
        var time = qmlHelper.formatTime(presence.date)
        return presence.location.length > 0 ? presence.location + " " + time : time
    }
    readonly property string statusText: !entry && presence ? presence.statusText : ""

    function entryDetails() {
        var when = qmlHelper.formatDateTime(entry.timestamp)
        var details = ""
        if (entry.itemType === 0) {
            details = entry.message !== undefined ? entry.message : ""
        } else if (entry.itemType === 1) {
            var kind = entry.isMissed() ? qsTr("Missed Call") : (entry.incoming === false ? qsTr("Outgoing Call") : qsTr("Incoming Call"))
            details = kind + " " + entry.address
        } else if (entry.itemSubType === 2) {
            var size = entry.mediaFileSize !== undefined ? entry.mediaFileSize : 0
            details = size !== 0 ? qsTr("Fax, %1").arg(qmlHelper.formatSize(size)) : qsTr("Fax")
        } else {
            var duration = qmlHelper.formatHistoryEntryDurationinMsecs(entry.duration * 1000)
            details = entry.itemSubType === 1 ? qsTr("Video, %1").arg(duration) : qsTr("Voice, %1").arg(duration)
        }
        return details.length > 0 ? when + "\n" + details : when
    }

    width: Math.max(200, avatar.width + presenceIcon.width + lines.width + 20)
    height: Math.max(avatar.height + 8, lines.height) + 14
    color: zarnStyle.colors.whiteBackground
    border.width: 2
    border.color: zarnStyle.colors.mediumDivider

    Rectangle {
        id: avatar
        x: 7
        y: 8
        width: 50
        height: 50
        border.width: 1
        border.color: zarnStyle.colors.mediumDivider
        color: "transparent"

        // A contact without presence has no picture: its initials stand in.
        Loader {
            x: 1
            y: 1
            width: 48
            height: 48
            sourceComponent: card.presence !== null ? pictureAvatar : initialsAvatar
        }

        Component {
            id: pictureAvatar
            K.Pixmap {
                objectName: "avatar"
                crop: true
                maxSize: Qt.size(48, 48)
                pixmap: card.presence.avatar
                fallbackName: card.contact ? card.nameText : ""
            }
        }

        Component {
            id: initialsAvatar
            K.Pixmap {
                objectName: "avatar"
                crop: true
                maxSize: Qt.size(48, 48)
                fallbackName: card.contact ? card.nameText : ""
            }
        }
    }

    Image {
        id: presenceIcon
        objectName: "presenceIcon"
        anchors { left: avatar.right; leftMargin: 2; top: avatar.top }
        source: card.presence ? qmlHelper.getPresenceIcon(card.presence.internalPresence, true) : ""
    }

    Column {
        id: lines
        anchors { left: presenceIcon.right; leftMargin: 5; top: parent.top; topMargin: 7 }
        spacing: 4

        Text {
            objectName: "affiliationText"
            visible: text.length > 0
            textFormat: Text.PlainText
            text: card.affiliationText
            font.pixelSize: 10
            font.bold: true
            font.family: zarnStyle.fontFamily
            color: zarnStyle.colors.mediumText
        }
        Text {
            objectName: "nameText"
            textFormat: Text.PlainText
            text: card.nameText
            font.pixelSize: 12
            font.bold: true
            font.family: zarnStyle.fontFamily
            color: zarnStyle.colors.darkText
        }
        Text {
            objectName: "entryText"
            visible: text.length > 0
            textFormat: Text.PlainText
            maximumLineCount: 3
            text: card.entryText
            font.pixelSize: 11
            font.family: zarnStyle.fontFamily
            color: zarnStyle.colors.darkText
        }
        Text {
            objectName: "locationText"
            visible: text.length > 0
            textFormat: Text.PlainText
            text: card.locationText
            font.pixelSize: 11
            font.family: zarnStyle.fontFamily
            color: zarnStyle.colors.darkText
        }
        Text {
            objectName: "statusText"
            visible: text.length > 0
            textFormat: Text.PlainText
            maximumLineCount: 2
            text: card.statusText
            font.pixelSize: 11
            font.family: zarnStyle.fontFamily
            color: zarnStyle.colors.mediumText
        }
        Text {
            objectName: "jidText"
            visible: rootView.isExtended && text.length > 0
            textFormat: Text.PlainText
            text: card.contact ? card.contact.jid + rootView.languageChangeProperty : ""
            font.pixelSize: 11
            font.bold: true
            font.family: zarnStyle.fontFamily
            color: zarnStyle.colors.darkText
        }
    }
}
