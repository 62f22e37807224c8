import QtQuick 2.15
import controls.Button 1.0
import controls.CheckBox 1.0
import controls.EditBox 1.0
import Kalvos 1.0 as K
import windows 1.0 as W

// The sign-in form. It writes the user's input into the window (rootItem) and keeps its own state:
// "signin" (the form), "signingin" and "signingout" (the wait animation).
W.Window {
    id: logindialog

    property bool disableAutoMove: false
    readonly property bool __signingin_visibility: state === "signingin" || state === "signingout"
    property bool __configs_visibility: false
    // A name or password that happens to read like a placeholder is still a value: placeholders
    // are drawn apart from the fields. A name the window refuses cannot sign in.
    readonly property bool __signin_button_enabled: rootItem.username !== "" && rootItem.password !== ""
                                                    && rootItem.usernameError === "" && __on_ivq_signin_visibility
    property bool __on_ivq_signin_visibility: true
    property real __shadow_opacity: 0
    property bool __on_ivq_visibility: false
    property int focusedItemIndex: -1
    readonly property Item urlField: urlBox.field
    readonly property var focusedItems: [urlField, userBox.userCombo, userBox.passwordField, rememberBox,
                                         autologinBox, configCombo]
    readonly property real __pwLinkHeight: forgotLink.visible ? forgotLink.height : 0

    signal signinClicked
    signal cancelSigninClicked
    signal showHelpClicked
    signal showPwHelpClicked

    // The login URL rule: a shown URL field must hold an address before anyone can sign in.
    function evaluateUrlRule() {
        __on_ivq_visibility = rootItem.showIvqField
        const blocked = rootItem.showIvqField && urlField.text.trim() === ""
        __shadow_opacity = blocked ? 1 : 0
        __on_ivq_signin_visibility = !blocked
    }

    function signinOrCancel() {
        if (state === "signin" && __signin_button_enabled) {
            console.log(">>> Signing in...")
            state = "signingin"
            signinClicked()
        } else if (state === "signingin") {
            // A quick second press of Sign In is no Cancel: the button cancels once it says so.
            if (signinButton.text !== signinButton.cancelText)
                return
            console.log(">>> Cancelling signing in...")
            state = "signin"
            cancelSigninClicked()
        }
    }

    function moveFocus(step) {
        const count = focusedItems.length
        let index = focusedItemIndex
        if (index >= 0)
            focusedItems[index].focus = false
        else if (step < 0)
            index = 0
        for (let tried = 0; tried < count; ++tried) {
            index = (index + step + count) % count
            const item = focusedItems[index]
            if (item.visible && item.enabled) {
                focusedItemIndex = index
                item.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    // The keyboard goes to the first field still empty (the password when all are filled), so that
    // the user can type at once.
    function focusFirstField() {
        if (state !== "signin")
            return
        const fields = [urlField, userBox.userCombo, userBox.passwordField]
        let target = userBox.passwordField
        for (let index = 0; index < fields.length; ++index) {
            const field = fields[index]
            const shown = field !== urlField || __on_ivq_visibility
            if (shown && field.enabled && field.text === "") {
                target = field
                break
            }
        }
        target.forceActiveFocus(Qt.OtherFocusReason)
        noteFocus(target)
    }

    function noteFocus(item) {
        const index = focusedItems.indexOf(item)
        if (index >= 0)
            focusedItemIndex = index
    }

    width: 285
    height: 425
    state: "signin"
    focus: true
    color: zarnStyle.colors.loginBackground

    Keys.onPressed: {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            signinOrCancel()
            event.accepted = true
        } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            moveFocus(event.key === Qt.Key_Tab ? 1 : -1)
            event.accepted = true
        }
    }

    Component.onCompleted: {
        console.log(">>> Initialized LoginWindow.qml")
        rememberBox.checked = rootItem.rememberPasswordChecked
        autologinBox.checked = rootItem.autologinChecked
        evaluateUrlRule()
    }

    Connections {
        target: rootItem
        function onIvqAddressChanged() {
            logindialog.evaluateUrlRule()
        }
        function onShowIvqFieldChanged() {
            logindialog.evaluateUrlRule()
        }
        function onRememberPasswordChanged() {
            rememberBox.checked = rootItem.rememberPasswordChecked
        }
        function onAutologinChanged() {
            autologinBox.checked = rootItem.autologinChecked
        }
        function onShowSignin() {
            logindialog.state = "signin"
        }
        function onShowSigningin() {
            logindialog.state = "signingin"
        }
        function onShowSigningout() {
            logindialog.state = "signingout"
        }
        function onConfigsModelChanged() {
            logindialog.__configs_visibility = !logindialog.__signingin_visibility && rootItem.configsNum() > 1
        }
    }

    LoginTextActions {
        actionsHandler: textFieldActionsHandler
        urlField: logindialog.urlField
        userCombo: userBox.userCombo
        passwordField: userBox.passwordField
    }

    Image {
        objectName: "background"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:/windows/LoginWindow/login_window_bg.png"
    }

    LoginUrlBox {
        id: urlBox
        objectName: "urlBox"
        y: 110
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        visible: logindialog.__on_ivq_visibility && opacity > 0
        loginWindow: rootItem
        actionsHandler: textFieldActionsHandler
        onFocused: logindialog.noteFocus(urlField)
        onMenuRequested: rootWindow.openTextFieldMenu(false)
    }

    LoginUserBox {
        id: userBox
        objectName: "userBox"
        anchors.top: urlBox.bottom
        anchors.topMargin: 15
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        visible: opacity > 0
        inputEnabled: !urlBox.visible || urlField.text !== ""
        loginWindow: rootItem
        actionsHandler: textFieldActionsHandler
        usernames: usernamesFilterModel
        onPasswordMenuRequested: rootWindow.openTextFieldMenu(true)

        onFocused: logindialog.noteFocus(item)
        onTabPressed: logindialog.moveFocus(step)
    }

    LoginLink {
        id: forgotLink
        objectName: "forgotPasswordLink"
        anchors.top: userBox.top
        anchors.topMargin: 69
        anchors.horizontalCenter: parent.horizontalCenter
        visible: rootItem.showPwHelpLink && !logindialog.__signingin_visibility
        text: qsTr("Forgot Password?") + rootWindow.languageChangeProperty
        onClicked: logindialog.showPwHelpClicked()
    }

    LoginCheckbox {
        id: rememberBox
        objectName: "rememberBox"
        helper: qmlHelper
        anchors.top: userBox.bottom
        anchors.topMargin: logindialog.__pwLinkHeight + 12
        label: qsTr("Remember password") + rootWindow.languageChangeProperty
        enabled: rootItem.canRememberPassword && rootItem.username !== "" && rootItem.password !== ""
        onClicked: rootItem.rememberPasswordChecked = checked
        onEnabledChanged: rootItem.rememberPasswordChecked = enabled && checked
        onFocused: logindialog.noteFocus(rememberBox)
    }

    LoginCheckbox {
        id: autologinBox
        objectName: "autologinBox"
        helper: qmlHelper
        anchors.top: rememberBox.bottom
        anchors.topMargin: 10
        label: qsTr("Sign in automatically") + rootWindow.languageChangeProperty
        enabled: rememberBox.enabled && rememberBox.checked
        onClicked: rootItem.autologinChecked = checked
        onFocused: logindialog.noteFocus(autologinBox)
    }

    K.LoginComboBox {
        id: configCombo
        objectName: "configCombo"
        anchors.bottom: signinButton.top
        anchors.bottomMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        height: 25
        editable: false
        visible: logindialog.__configs_visibility && opacity > 0
        Component.onCompleted: setModel(configsFilterModel)
        currentIdx: rootItem.configIdx
        onTextChanged: rootItem.configName = text
        onCurrentIdxChanged: rootItem.configIdx = currentIdx
        onFocusChanged: {
            if (focus)
                logindialog.noteFocus(configCombo)
        }
        onKeyTab: logindialog.moveFocus(1)
        onKeyBacktab: logindialog.moveFocus(-1)
    }

    TextButton {
        id: signinButton
        objectName: "signinButton"

        property string text: qsTr("Sign In")
        readonly property string cancelText: qsTr("Cancel")

        y: (logindialog.__configs_visibility ? 310 : 286) + logindialog.__pwLinkHeight
        height: 30
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 50
        anchors.rightMargin: 50
        enabled: logindialog.state === "signin" ? logindialog.__signin_button_enabled
                                                : logindialog.state === "signingin"
        label.text: text + rootWindow.languageChangeProperty
        label.font.pixelSize: 12
        onClicked: {
            console.log(">>> Sign in clicked")
            logindialog.signinOrCancel()
        }
    }

    LoginNotices {
        objectName: "notices"
        anchors.top: signinButton.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        visible: logindialog.state === "signin"
        usernameError: rootItem.usernameError
        storageNotice: rootItem.passwordStorageNotice
    }

    Rectangle {
        objectName: "urlShadow"
        x: userBox.x - 3
        y: userBox.y - 3
        width: userBox.width + 6
        height: (configCombo.visible ? configCombo.y + configCombo.height : autologinBox.y + autologinBox.height) + 3 - y
        radius: 14
        color: zarnStyle.colors.inputFieldBackground
        opacity: 0.9
        visible: logindialog.__shadow_opacity > 0 && logindialog.state === "signin"

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    LoginWaitArea {
        objectName: "waitArea"
        anchors.fill: parent
        running: logindialog.__signingin_visibility
        loginState: rootItem.loginState
        languageChangeProperty: rootWindow.languageChangeProperty
    }

    LoginBottomRow {
        objectName: "bottomRow"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.bottom: bottomLogo.top
        anchors.bottomMargin: 9
        versionInfo: rootItem.versionInfo
        showHelpLink: rootItem.showHelpLink
        showPreferencesLink: rootItem.showPreferencesLink
        languageChangeProperty: rootWindow.languageChangeProperty
        onHelpClicked: logindialog.showHelpClicked()
        onPreferencesClicked: rootItem.triggerPreferencesAction()
    }

    Image {
        id: bottomLogo
        objectName: "bottomLogo"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:/windows/LoginWindow/bottom_logo.png"
    }

    // Last, so that it is drawn over the wait animation too.
    WindowMenuButton {
        objectName: "windowMenuButton"
        x: 4
        y: 4
        barColor: zarnStyle.colors.whiteText
        visible: rootWindow.frameIconMenuEnabled
        onClicked: rootWindow.requestFrameMenu(scenePos)
    }

    states: [
        State {
            name: "signin"
        },
        State {
            name: "signingin"
            PropertyChanges { target: urlBox; opacity: 0 }
            PropertyChanges { target: userBox; opacity: 0 }
            PropertyChanges { target: rememberBox; opacity: 0 }
            PropertyChanges { target: autologinBox; opacity: 0 }
            PropertyChanges { target: configCombo; opacity: 0 }
            PropertyChanges { target: signinButton; text: signinButton.cancelText }
        },
        State {
            name: "signingout"
            extend: "signingin"
            PropertyChanges { target: signinButton; text: qsTr("Signing Out") }
        }
    ]

    transitions: [
        LoginFadeOut {
            urlBox: urlBox
            userBox: userBox
            rememberBox: rememberBox
            autologinBox: autologinBox
            configCombo: configCombo
            button: signinButton
        },
        LoginFadeIn {
            // Back from signing in (a failed sign-in): the fields are there again to type into.
            onRunningChanged: {
                if (!running)
                    logindialog.focusFirstField()
            }
            urlBox: urlBox
            userBox: userBox
            rememberBox: rememberBox
            autologinBox: autologinBox
            configCombo: configCombo
            button: signinButton
        }
    ]
}
