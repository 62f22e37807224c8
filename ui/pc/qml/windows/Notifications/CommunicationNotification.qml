import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The frame every incoming-communication popup shares: avatar, header, second row, a close button
// and room for the popup's own content below the texts. Names come from other people: plain text.
Rectangle {
    id: frame

    property string headerText: ""
    property string secondText: ""
    // The announced contact: with presence, its picture is the avatar. Otherwise the image at
    // avatarUrl, or no avatar when that is empty.
    property QtObject avatarContact: null
    property string avatarUrl: ""
    property QtObject helper: null
    property real headerRightMargin: 0
    property string tipText: ""
    default property alias content: contentArea.data

    signal closeClicked()
    signal showTooltip(string text)
    signal hideTooltip()

    width: 350
    height: 100
    color: K.Style.colors.toasterBackground
    border.width: 2
    border.color: K.Style.colors.lightDivider

    Rectangle {
        id: avatar
        objectName: "avatar"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 80
        height: 80
        color: "transparent"
        border.width: 1
        border.color: K.Style.colors.mediumDivider
        readonly property bool picture: frame.avatarContact !== null && frame.avatarContact.presence ? true : false
        visible: picture
                 || (frame.avatarUrl !== "" && frame.helper !== null && frame.helper.checkResource(frame.avatarUrl))

        Loader {
            anchors.fill: parent
            anchors.margins: 1
            active: avatar.picture
            sourceComponent: K.Pixmap {
                objectName: "avatarPicture"
                crop: true
                maxSize: Qt.size(78, 78)
                pixmap: frame.avatarContact.presence.avatar
                fallbackName: frame.avatarContact.uiName
            }
        }
        Image {
            objectName: "avatarImage"
            anchors.fill: parent
            anchors.margins: 1
            visible: !avatar.picture
            source: avatar.picture ? "" : frame.avatarUrl
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: 78
            sourceSize.height: 78
        }
    }

    Text {
        id: header
        objectName: "headerText"
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.left: avatar.visible ? avatar.right : parent.left
        anchors.leftMargin: 10
        anchors.right: closeButton.left
        anchors.rightMargin: 5 + frame.headerRightMargin
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 15
        font.bold: true
        font.family: K.Style.fontFamily
        color: K.Style.colors.toasterText
        text: frame.headerText
    }

    Text {
        id: second
        objectName: "secondText"
        anchors.top: header.bottom
        anchors.topMargin: 2
        anchors.left: header.left
        anchors.right: closeButton.left
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: K.Style.colors.toasterText
        text: frame.secondText
    }

    Item {
        id: contentArea
        // A popup without header texts gives their room to its content.
        readonly property bool full: frame.headerText === "" && frame.secondText === ""
        anchors.top: full ? parent.top : second.bottom
        anchors.topMargin: full ? 10 : 6
        anchors.left: header.left
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
    }

    Button {
        id: closeButton
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 6
        width: 16
        height: 16
        helper: frame.helper
        image_base: "qrc:/windows/Notifications/reply_ignore"
        keyboardFocusable: true
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "x"
        onEntered: frame.showTooltip(frame.tipText)
        onExited: frame.hideTooltip()
        onClicked: frame.closeClicked()
    }
}
