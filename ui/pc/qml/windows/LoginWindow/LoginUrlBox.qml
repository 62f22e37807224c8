import QtQuick 2.15
import controls.EditBox 1.0

// The login URL row: a framed field with its placeholder, kept in step with the window's login URL.
LoginFieldFrame {
    id: box

    property alias field: input

    signal focused
    signal menuRequested

    height: 25

    Component.onCompleted: input.text = rootItem.ivqAddress

    Connections {
        target: rootItem
        function onIvqAddressChanged() {
            if (input.text.trim() !== rootItem.ivqAddress)
                input.text = rootItem.ivqAddress
        }
        function onIvqAddressChangedExternally() {
            input.resetInputCursorPosition()
        }
    }

    BackgroundTextInput {
        id: input
        objectName: "urlField"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        font.pixelSize: 12
        emptyTextFontSize: 12
        emptyText: qsTr("Enter login URL to access client") + rootWindow.languageChangeProperty
        onTextChanged: rootItem.ivqAddress = text
        onActiveFocusChanged: {
            if (activeFocus) {
                box.focused()
                textFieldActionsHandler.selectedText = selectedText
            }
        }
        onSelectedTextChanged: {
            if (activeFocus)
                textFieldActionsHandler.selectedText = selectedText
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: {
                input.forceActiveFocus()
                box.menuRequested()
            }
        }
    }
}
