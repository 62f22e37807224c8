import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// A message box over the dialog: a title, a plain-text message, Ok and (when cancelVisible) Cancel.
// It grows in when opened and shrinks away when closed; while shown the dialog under it takes no
// mouse input.
Item {
    id: popup

    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property string title
    property string message
    property string okText: qsTr("Ok") + (languageWindow ? languageWindow.languageChangeProperty : "")
    property string cancelText: qsTr("Cancel") + (languageWindow ? languageWindow.languageChangeProperty : "")
    property bool cancelVisible: true
    // From open() until close().
    readonly property bool shown: d.shown

    signal accepted
    signal rejected

    function open() {
        d.shown = true
    }

    function close() {
        d.shown = false
    }

    // Longer messages get a smaller font so that they fit the box.
    function messageFontSize(length) {
        if (length > 200)
            return 10
        if (length > 150)
            return 11
        if (length > 100)
            return 13
        if (length > 60)
            return 14
        return 15
    }

    visible: d.shown || shrink.running

    QtObject {
        id: d

        property bool shown: false

        onShownChanged: {
            if (shown) {
                shrink.stop()
                grow.restart()
            } else {
                grow.stop()
                shrink.restart()
            }
        }
    }

    MouseArea {
        objectName: "popupBlocker"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: box

        objectName: "popupBox"
        width: 381
        height: 161
        anchors.centerIn: parent
        scale: 0
        color: K.Style.colors.whiteBackground
        border.color: K.Style.colors.mediumDivider
        border.width: 1

        NumberAnimation {
            id: grow
            target: box
            property: "scale"
            to: 1
            duration: 500
            easing.type: Easing.OutQuad
        }

        NumberAnimation {
            id: shrink
            target: box
            property: "scale"
            to: 0
            duration: 300
            easing.type: Easing.InQuad
        }

        Text {
            id: titleText

            objectName: "popupTitle"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
            font.family: K.Style.fontFamily
            color: K.Style.colors.darkText
            text: popup.title
        }

        Text {
            objectName: "popupMessage"
            anchors.top: titleText.bottom
            anchors.bottom: buttons.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: popup.messageFontSize(popup.message.length)
            font.family: K.Style.fontFamily
            color: K.Style.colors.darkText
            text: popup.message
        }

        Row {
            id: buttons

            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 12
            spacing: 10

            TextButton {
                objectName: "popupCancel"
                width: 80
                height: 26
                visible: popup.cancelVisible
                label.text: popup.cancelText
                onClicked: {
                    popup.close()
                    popup.rejected()
                }
            }

            TextButton {
                objectName: "popupOk"
                width: 80
                height: 26
                label.text: popup.okText
                onClicked: {
                    popup.close()
                    popup.accepted()
                }
            }
        }
    }
}
