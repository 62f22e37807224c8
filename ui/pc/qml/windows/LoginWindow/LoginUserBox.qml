import QtQuick 2.15
import controls.EditBox 1.0
import Kalvos 1.0 as K

// The account combo over the password field, in one frame, kept in step with the window's
// username and password.
LoginFieldFrame {
    id: box

    property alias userCombo: combo
    property alias passwordField: password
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
        combo.setItems(namesOf(usernamesFilterModel))
        combo.text = rootItem.username
        __updatingNames = false
    }

    height: 60

    Component.onCompleted: {
        showNames()
        password.text = rootItem.password
    }

    Connections {
        target: rootItem
        function onUsernameChanged() {
            if (combo.text.trim() !== rootItem.username)
                combo.text = rootItem.username
        }
        function onPasswordChanged() {
            if (password.text !== rootItem.password)
                password.text = rootItem.password
        }
    }

    Connections {
        target: usernamesFilterModel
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
                rootItem.username = text
        }
        onFocusChanged: {
            if (focus) {
                box.focused(combo)
                textFieldActionsHandler.selectedText = selectedText
            }
        }
        onSelectedTextChanged: {
            if (focus)
                textFieldActionsHandler.selectedText = selectedText
        }
        onKeyTab: box.tabPressed(1)
        onKeyBacktab: box.tabPressed(-1)
    }

    Rectangle {
        objectName: "userDivider"
        y: 30
        width: box.width
        height: 1
        color: zarnStyle.colors.loginDivider
    }

    BackgroundTextInput {
        id: password
        objectName: "passwordField"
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
        emptyText: qsTr("Enter your password") + rootWindow.languageChangeProperty
        // The placeholder gives way while the field is focused.
        emptyTextUsesActiveFocus: true
        onTextChanged: rootItem.password = text
        onActiveFocusChanged: {
            if (activeFocus) {
                box.focused(password)
                // Nothing of a password may be copied.
                textFieldActionsHandler.selectedText = ""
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
