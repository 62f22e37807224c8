import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The input with its buttons at the right: emoticons (a toggle) and send file.
Item {
    id: panel

    property alias input: messageInput
    property alias emoticonsOpen: smileyButton.active
    property K.QmlHelper helper: null
    property bool inputEnabled: false
    property bool sendFileShown: false
    // The old interface closes the input with a line at the right.
    property bool rightLine: true
    property string languageChange: ""

    signal sendFileClicked()
    signal showTooltip(string text)
    signal hideTooltip()

    MessageInput {
        id: messageInput
        objectName: "messageInputArea"
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.top: parent.top
        anchors.topMargin: 3
        anchors.bottom: parent.bottom
        anchors.right: buttonColumn.left
        anchors.rightMargin: 5
        inputEnabled: panel.inputEnabled
        onCursorMoved: smileyButton.active = false
    }

    Column {
        id: buttonColumn
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.top: parent.top
        anchors.topMargin: 5
        spacing: 8

        Button {
            id: smileyButton
            objectName: "smileyButton"
            width: 20
            height: 20
            image_base: "qrc:/windows/CommunicationsWindow/Chat/smiley_button"
            // Without the theme's picture a sign stands in.
            label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "\u263A"
            helper: panel.helper
            activable: true
            enabled: panel.inputEnabled
            onEntered: panel.showTooltip(qsTr("Emoticons") + panel.languageChange)
            onExited: panel.hideTooltip()
        }

        Button {
            objectName: "sendFileButton"
            width: 20
            height: 20
            visible: panel.sendFileShown
            image_base: "qrc:/windows/CommunicationsWindow/Chat/sendfile"
            // Without the theme's picture a sign stands in.
            label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "\u21E7"
            helper: panel.helper
            onClicked: panel.sendFileClicked()
            onEntered: panel.showTooltip(qsTr("Send File") + panel.languageChange)
            onExited: panel.hideTooltip()
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        visible: panel.rightLine
        color: K.Style.colors.mediumDivider
    }
}
