import QtQuick 2.15
import controls.EditBox 1.0
import Kalvos 1.0 as K

// The account combo over the password field, in one frame, kept in step with the window's
// username and password.
LoginFieldFrame {
    id: box

    property alias userCombo: combo
    property alias passwordField: password
    // The window: the username, the password and the language change.
    property K.LoginWindow loginWindow
    // The window's text-field actions handler, told what a field has selected.
    property QtObject actionsHandler
    // The accounts the combo offers.
    property K.QAbstractItemModel usernames
    property bool inputEnabled: true
    property bool __updatingNames: false

    signal focused(Item item)
    signal tabPressed(int step)
    signal passwordMenuRequested

    function namesOf(model) {
        const names = []
        for (let row = 0; row < model.rowCount(); ++row)
            names.push(model.data(model.index(row, 0)))
        return names
    }

    function showNames() {
        // Refilling the combo must not choose an account for the user.
        __updatingNames = true
        combo.setItems(namesOf(usernames))
        combo.text = box.loginWindow.username
        __updatingNames = false
    }

    height: 60

    Component.onCompleted: {
        showNames()
        password.text = box.loginWindow.password
    }

    Connections {
        target: box.loginWindow
        function onUsernameChanged() {
            if (combo.text.trim() !== box.loginWindow.username)
                combo.text = box.loginWindow.username
        }
        function onPasswordChanged() {
            if (password.text !== box.loginWindow.password)
                password.text = box.loginWindow.password
        }
    }

    Connections {
        target: box.usernames
        function onModelReset() {
            box.showNames()
        }
    }

    K.LoginComboBox {
        id: combo
        objectName: "userCombo"
        x: 10
        y: 5
        width: box.width - 20
        height: 22
        enabled: box.inputEnabled
        onTextChanged: {
            if (!box.__updatingNames)
                box.loginWindow.username = text
        }
        onFocusChanged: {
            if (focus) {
                box.focused(combo)
                box.actionsHandler.selectedText = selectedText
            }
        }
        onSelectedTextChanged: {
            if (focus)
                box.actionsHandler.selectedText = selectedText
        }
        onKeyTab: box.tabPressed(1)
        onKeyBacktab: box.tabPressed(-1)
    }

    Rectangle {
        objectName: "userDivider"
        y: 30
        width: box.width
        height: 1
        color: K.Style.colors.loginDivider
    }

    BackgroundTextInput {
        id: password
        objectName: "passwordField"
        hostWindow: box.loginWindow
        x: 10
        y: 39
        width: box.width - 20
        height: 20
        enabled: box.inputEnabled
        clip: true
        echoMode: TextInput.Password
        passwordCharacter: "*"
        font.pixelSize: 12
        emptyTextFontSize: 12
        emptyText: qsTr("Enter your password") + box.loginWindow.languageChangeProperty
        // The placeholder gives way while the field is focused.
        emptyTextUsesActiveFocus: true
        onTextChanged: box.loginWindow.password = text
        onActiveFocusChanged: {
            if (activeFocus) {
                box.focused(password)
                // Nothing of a password may be copied.
                box.actionsHandler.selectedText = ""
            }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: {
                password.forceActiveFocus()
                box.passwordMenuRequested()
            }
        }
    }
}
