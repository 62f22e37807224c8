import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The user's own block above the participant list (old interface): picture, presence and name, the
// own menu where the user moderates, the server's mute of the user's line, and the room's dial-in text.
Item {
    id: own

    property QtObject ownContact: null
    property string ownName: ""
    property K.QmlHelper helper: null
    property bool showPictures: false
    property bool menuAllowed: false
    property bool menuActive: false
    property bool lineMuted: false
    property bool hasCall: false
    property bool myRoom: false
    property string dialInText: ""
    // The user started presenting as floor holder: the dial-in text folds away.
    property bool sharingAsFloorHolder: false
    property string languageChange: ""

    readonly property QtObject presence: ownContact !== null && ownContact.presence ? ownContact.presence : null
    property bool unmuteSent: false
    property bool dialInShown: false

    signal menuRequested(string selectedText)
    signal unmuteLineRequested()
    signal showTooltip(string text)
    signal hideTooltip()

    height: column.height + 5
    onLineMutedChanged: unmuteSent = false
    onSharingAsFloorHolderChanged: {
        if (sharingAsFloorHolder)
            dialInShown = false
    }

    Timer {
        id: unmuteTimer
        interval: 10000
        onTriggered: own.unmuteSent = false
    }

    MouseArea {
        objectName: "ownInformationMouse"
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: {
            if (own.menuAllowed)
                own.menuRequested(dialIn.selectedText)
        }
    }

    Column {
        id: column
        y: 5
        width: parent.width
        spacing: 3

        Item {
            width: parent.width
            height: 24

            Item {
                id: avatar
                x: 4
                width: visible ? 24 : 0
                height: 24
                visible: own.showPictures

                Loader {
                    anchors.fill: parent
                    active: avatar.visible && own.presence !== null
                    sourceComponent: K.Pixmap {
                        crop: true
                        maxSize: Qt.size(24, 24)
                        pixmap: own.presence.avatar
                        fallbackName: own.ownName
                    }
                }
            }

            Image {
                id: presenceIcon
                objectName: "ownPresence"
                anchors.left: avatar.right
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                source: own.helper !== null && own.presence !== null
                        ? own.helper.getPresenceIcon(own.presence.internalPresence, false) : ""
            }

            Text {
                objectName: "ownName"
                anchors.left: presenceIcon.right
                anchors.leftMargin: 4
                anchors.right: menuButton.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.family: K.Style.fontFamily
                font.pixelSize: 12
                color: K.Style.colors.blackText
                text: own.ownName
            }

            Button {
                id: menuButton
                objectName: "ownMenuButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? 20 : 0
                height: 30
                visible: own.menuAllowed
                image_base: "qrc:/windows/options_dotted"
                helper: own.helper
                active: own.menuActive
                onClicked: own.menuRequested(dialIn.selectedText)
                onEntered: own.showTooltip(qsTr("More") + own.languageChange)
                onExited: own.hideTooltip()
            }
        }

        Text {
            objectName: "ownMutedLine"
            x: 4
            visible: own.lineMuted && !own.unmuteSent
            textFormat: Text.PlainText
            font.family: K.Style.fontFamily
            font.pixelSize: 11
            color: K.Style.colors.highlightText
            text: qsTr("Muted line on server") + own.languageChange

            MouseArea {
                objectName: "ownMutedLineArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    if (!own.hasCall)
                        return
                    own.unmuteSent = true
                    unmuteTimer.restart()
                    own.unmuteLineRequested()
                }
                onEntered: own.showTooltip(qsTr("Click to unmute line on server") + own.languageChange)
                onExited: own.hideTooltip()
            }
        }

        Text {
            objectName: "dialInToggle"
            x: 4
            visible: own.myRoom && own.dialInText !== ""
            textFormat: Text.PlainText
            font.family: K.Style.fontFamily
            font.pixelSize: 11
            color: K.Style.colors.highlightText
            text: (own.dialInShown ? qsTr("Hide Dial-in Information") : qsTr("Show Dial-in Information")) + own.languageChange

            MouseArea {
                objectName: "dialInToggleArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: own.dialInShown = !own.dialInShown
                onEntered: own.showTooltip((own.dialInShown ? qsTr("Click to Hide Dial-in Information")
                                                            : qsTr("Click to Show Dial-in Information")) + own.languageChange)
                onExited: own.hideTooltip()
            }
        }

        Item {
            width: parent.width
            height: own.dialInShown ? dialIn.height : 0
            clip: true
            visible: own.myRoom

            Behavior on height {
                NumberAnimation { duration: 300 }
            }

            TextEdit {
                id: dialIn
                objectName: "ownDialInText"
                x: 4
                width: parent.width - 8
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.family: K.Style.fontFamily
                font.pixelSize: 11
                color: K.Style.colors.darkText
                text: own.dialInText
            }
        }
    }
}
