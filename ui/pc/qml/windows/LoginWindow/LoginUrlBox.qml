import QtQuick 2.15
import controls.EditBox 1.0
import Kalvos 1.0 as K

// The login URL row: a framed field with its placeholder, kept in step with the window's login URL.
LoginFieldFrame {
    id: box

    property alias field: input
    // The window: the login URL and the language change.
    property K.LoginWindow loginWindow
    // The window's text-field actions handler, told what the field has selected.
    property QtObject actionsHandler

    signal focused
    signal menuRequested

    height: 25

    Component.onCompleted: input.text = box.loginWindow.ivqAddress

    Connections {
        target: box.loginWindow
        function onIvqAddressChanged() {
            if (input.text.trim() !== box.loginWindow.ivqAddress)
                input.text = box.loginWindow.ivqAddress
        }
        function onIvqAddressChangedExternally() {
            input.resetInputCursorPosition()
        }
    }

    BackgroundTextInput {
        id: input
        objectName: "urlField"
        hostWindow: box.loginWindow
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        font.pixelSize: 12
        emptyTextFontSize: 12
        emptyText: qsTr("Enter login URL to access client") + box.loginWindow.languageChangeProperty
        onTextChanged: box.loginWindow.ivqAddress = text
        onActiveFocusChanged: {
            if (activeFocus) {
                box.focused()
                box.actionsHandler.selectedText = selectedText
            }
        }
        onSelectedTextChanged: {
            if (activeFocus)
                box.actionsHandler.selectedText = selectedText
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
