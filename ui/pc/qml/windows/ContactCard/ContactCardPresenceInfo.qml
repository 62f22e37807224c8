import QtQuick 2.15
import Kalvos 1.0 as K

// The card's header outside edit and add mode: picture and presence (with XMPP), the name, the
// favourite star, location and status text. All of it is other people's data: plain text.
Item {
    id: info

    property var contact: null
    property var card: null
    property K.QmlHelper helper: null
    // The presence helper: names the contact's availability.
    property var presenceTexts: null
    readonly property bool xmpp: card !== null && card.xmppEnabled
    readonly property var presence: contact && contact.presence ? contact.presence : null
    readonly property bool showStar: contact !== null && !contact.isTemporary && !contact.isSearchResult
    readonly property bool showAvatar: xmpp && presence !== null
    readonly property string availability: presence !== null && presenceTexts !== null
                                           ? presenceTexts.availabilityText(presence.internalPresence) : ""

    height: Math.max(avatarFrame.visible ? avatarFrame.height + 20 : 0, texts.height + 10) + (xmpp ? 12 : 8)

    Rectangle {
        id: avatarFrame
        anchors { left: parent.left; top: parent.top; margins: 10 }
        width: 94
        height: 94
        visible: info.showAvatar
        color: "transparent"
        border.color: K.Style.colors.mediumDivider

        Loader {
            anchors.fill: parent
            anchors.margins: 1
            active: info.presence !== null
            sourceComponent: Component {
                K.Pixmap {
                    objectName: "avatar"
                    crop: true
                    maxSize: Qt.size(92, 92)
                    pixmap: info.presence.avatar
                    fallbackName: info.contact ? info.contact.uiName : ""
                }
            }
        }

        Image {
            objectName: "presenceIcon"
            anchors { right: parent.right; top: parent.top; margins: -4 }
            source: info.presence && info.helper ? info.helper.getPresenceIcon(info.presence.internalPresence, true) : ""
        }
    }

    Column {
        id: texts
        anchors { left: avatarFrame.visible ? avatarFrame.right : parent.left; leftMargin: avatarFrame.visible ? 25 : 10
                  right: parent.right; rightMargin: 10; top: parent.top; topMargin: 10 }
        spacing: 4

        Row {
            width: texts.width
            spacing: 5

            Text {
                id: nameText
                objectName: "contactName"
                width: Math.min(implicitWidth, texts.width - (star.visible ? star.width + 5 : 0)
                                - (availabilityText.visible ? availabilityText.width + 5 : 0))
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.family: K.Style.fontFamily
                color: K.Style.colors.darkText
                text: info.contact ? info.contact.uiName : ""
            }

            Text {
                id: availabilityText
                objectName: "availabilityText"
                anchors.baseline: nameText.baseline
                visible: info.availability.length > 0
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.family: K.Style.fontFamily
                color: K.Style.colors.mediumText
                text: visible ? qsTr("(%1)").arg(info.availability) : ""
            }

            Text {
                id: star
                objectName: "favouriteStar"
                visible: info.showStar
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: K.Style.colors.darkText
                text: info.contact && info.contact.isFavourite ? "\u2605" : "\u2606"

                MouseArea {
                    anchors.fill: parent
                    enabled: info.card !== null && !info.card.readOnlyMode
                    onClicked: info.card.setFavourite(!info.contact.isFavourite)
                }
            }
        }

        Text {
            objectName: "locationText"
            width: texts.width
            visible: info.xmpp && info.presence !== null && info.presence.online && text.length > 0
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            font.family: K.Style.fontFamily
            color: K.Style.colors.mediumText
            text: info.presence ? (info.presence.location + (info.helper ? " " + info.helper.formatTime(info.presence.date) : "")).trim() : ""
        }

        Text {
            objectName: "statusText"
            width: texts.width
            visible: info.xmpp && text.length > 0
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 5
            elide: Text.ElideRight
            font.pixelSize: 11
            font.family: K.Style.fontFamily
            color: K.Style.colors.mediumText
            text: info.presence ? info.presence.statusText : ""
        }
    }
}
