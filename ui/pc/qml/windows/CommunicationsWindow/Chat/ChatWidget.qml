import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z
import windows.CommunicationsWindow.Chat 1.0

// The chat pane of a communications window (rootWindow is the window): warnings, the history
// periods and the conversation page, the typing line, the resizer, and the input with its buttons.
// The page is made only for a session with a chat, so a call's window loads no web engine.
Rectangle {
    id: chatWidget
    objectName: "chatWidget"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property QtObject chat: session && session.chat ? session.chat : null
    readonly property QtObject messageModel: window ? window.chatPane.messageModel : null
    readonly property QtObject provider: window ? window.actionsProvider : null
    readonly property QtObject config: window ? window.configXML : null
    readonly property string languageChange: window ? window.languageChangeProperty : ""
    // The provider makes its actions anew now and then; this tells the bindings to ask again.
    property int actionsRevision: 0
    readonly property QtObject chatAction: actionOf(K.Action.Chat, actionsRevision)
    readonly property QtObject fileAction: actionOf(K.Action.Filetransfer, actionsRevision)
    readonly property bool chatActionEnabled: chatAction !== null && chatAction.enabled
    readonly property bool roomNotExistent: chat !== null && chat.roomNotExistent === true
    readonly property bool inputEnabled: chatActionEnabled && window !== null && window.xmppConnected && chat !== null
                                         && !roomNotExistent
    readonly property var messageAges: {
        try {
            return K.MessageModel
        } catch (e) {
            return null
        }
    }
    readonly property var shareTypes: {
        try {
            return K.WebcollabBase
        } catch (e) {
            return null
        }
    }
    // Input height limits.
    readonly property int minimumInputHeight: 45
    readonly property int maximumInputHeight: Math.max(minimumInputHeight, Math.round(height / 2))
    property int inputHeight: minimumInputHeight

    signal preferenceActivated()

    function actionOf(id, revision) {
        var action = provider ? provider.getActionAsVariant(id) : undefined
        return action ? action : null
    }

    function clampInputHeight(value) {
        return Math.max(minimumInputHeight, Math.min(maximumInputHeight, Math.round(value)))
    }

    function sendMessage(text) {
        if (chat)
            chat.sendMessage(text)
    }

    function setTyping(typing) {
        if (chat && chat.isTyping !== typing)
            chat.isTyping = typing
    }

    color: zarnStyle.colors.whiteBackground

    onMaximumInputHeightChanged: {
        if (inputHeight > maximumInputHeight)
            inputHeight = maximumInputHeight
    }
    onActiveFocusChanged: {
        if (activeFocus)
            inputArea.input.editor.forceActiveFocus()
    }

    onPreferenceActivated: {
        if (window)
            window.openPreferences()
    }

    Connections {
        target: chatWidget.provider
        ignoreUnknownSignals: true
        function onModelReset() {
            chatWidget.actionsRevision++
        }
    }

    Column {
        id: messageArea
        objectName: "messageArea"
        anchors.top: parent.top
        anchors.bottom: typingLine.top
        width: parent.width - (chatWidget.session && chatWidget.session.dxvHandler ? 0 : 1)

        WarningBar {
            id: warningBar
            objectName: "warningBar"
            width: parent.width
            window: chatWidget.window
            session: chatWidget.session
            chat: chatWidget.chat
            config: chatWidget.config
            shareTypes: chatWidget.shareTypes
            chatActionEnabled: chatWidget.chatActionEnabled
            linkColor: zarnStyle.colors.highlightText
            languageChange: chatWidget.languageChange
            onPreferenceActivated: chatWidget.preferenceActivated()
        }

        ConversationView {
            id: conversation
            objectName: "conversation"
            width: parent.width
            height: messageArea.height - warningBar.height
            window: chatWidget.window
            messageModel: chatWidget.messageModel
            hasChat: chatWidget.chat !== null
            ages: chatWidget.messageAges
            lowerScrollLine: chatWidget.height - chatWidget.inputHeight - 10 - messageArea.y - y
            languageChange: chatWidget.languageChange
            onPressed: chatWidget.pagePressed()
        }
    }

    // In the old interface a line closes the message area at the right.
    Rectangle {
        anchors.left: messageArea.right
        anchors.top: messageArea.top
        anchors.bottom: messageArea.bottom
        width: 1
        visible: !(chatWidget.session && chatWidget.session.dxvHandler)
        color: zarnStyle.colors.mediumDivider
    }

    // A press on the message area: the page takes the keys, the strip's panels and the emoticons close.
    function pagePressed() {
        if (conversation.page)
            conversation.page.forceActiveFocus()
        var strip = window ? window.notificationswidget : null
        if (strip)
            strip.closeContactList()
        inputArea.emoticonsOpen = false
    }

    Shortcut {
        sequences: [StandardKey.Copy, "Ctrl+Insert"]
        enabled: conversation.page !== null && conversation.page.activeFocus && typeof conversation.page.copy === "function"
        onActivated: conversation.page.copy()
    }
    Shortcut {
        sequence: StandardKey.SelectAll
        enabled: conversation.page !== null && conversation.page.activeFocus
                 && typeof conversation.page.selectAll === "function"
        onActivated: conversation.page.selectAll()
    }

    Text {
        id: typingLine
        objectName: "typingLine"
        anchors.bottom: resizer.top
        x: 5
        width: parent.width - 10
        height: 16
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.family: zarnStyle.fontFamily
        font.pixelSize: 11
        color: zarnStyle.colors.mediumText
        text: {
            chatWidget.languageChange
            if (inputArea.input.sendPending)
                return qsTr("Your message is sent as soon as the chat is connected.")
            var model = chatWidget.messageModel
            if (!model)
                return ""
            if (model.typingNotification)
                return model.typingNotification
            var when = model.lastMessageReceived ? qmlHelper.formatDateTime(model.lastMessageReceived) : ""
            return when !== "" ? qsTr("Last message received %1").arg(when) : ""
        }
    }

    Rectangle {
        id: resizer
        objectName: "inputResizer"
        anchors.bottom: inputArea.top
        width: parent.width
        height: 5
        color: zarnStyle.colors.darkDivider

        Image {
            anchors.centerIn: parent
            source: qmlHelper.checkResource("qrc:/dots.png") ? "qrc:/dots.png" : ""
        }

        MouseArea {
            objectName: "inputResizerArea"
            anchors.fill: parent
            cursorShape: Qt.SizeVerCursor
            property real startY: 0
            property int startHeight: 0
            onPressed: {
                startY = mapToItem(chatWidget, mouse.x, mouse.y).y
                startHeight = chatWidget.inputHeight
            }
            onPositionChanged: {
                var y = mapToItem(chatWidget, mouse.x, mouse.y).y
                chatWidget.inputHeight = chatWidget.clampInputHeight(startHeight + startY - y)
            }
        }
    }

    InputPanel {
        id: inputArea
        objectName: "inputArea"
        anchors.bottom: parent.bottom
        width: parent.width
        height: chatWidget.inputHeight
        helper: qmlHelper
        inputEnabled: chatWidget.inputEnabled
        sendFileShown: chatWidget.fileAction !== null && chatWidget.fileAction.enabled
        rightLine: !(chatWidget.session && chatWidget.session.dxvHandler)
        languageChange: chatWidget.languageChange
        input.hasChat: chatWidget.chat !== null
        input.roomExists: !chatWidget.roomNotExistent
        input.maxLength: chatWidget.messageModel && chatWidget.messageModel.maxMessageLength > 0
                         ? chatWidget.messageModel.maxMessageLength : 0
        input.actionsHandler: chatWidget.window ? chatWidget.window.textFieldActionsHandler : null
        input.editor.focus: chatWidget.session !== null && chatWidget.session.chatActive
                            && !(chatWidget.window && chatWidget.window.isFullscreen)
        onSendFileClicked: rootWindow.openFileSelectDialog()
        onShowTooltip: text => toolTip.showToolTip(text)
        onHideTooltip: toolTip.hideToolTip()

        Connections {
            target: inputArea.input
            function onSendRequested(text) {
                chatWidget.sendMessage(text)
            }
            function onTypingChanged(typing) {
                chatWidget.setTyping(typing)
            }
            function onMenuRequested() {
                rootWindow.openTextFieldMenu()
            }
        }
    }

    SmileySelector {
        id: smileySelector
        objectName: "smileySelector"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.bottom: resizer.top
        z: 10
        visible: opacity > 0
        opacity: inputArea.emoticonsOpen ? 1.0 : 0.0
        model: chatWidget.window ? chatWidget.window.smileys : null
        onChosen: word => {
            inputArea.emoticonsOpen = false
            inputArea.input.insertAtCursor(word)
            inputArea.input.editor.forceActiveFocus()
        }
        onShowTooltip: text => toolTip.showToolTip(text)
        onHideTooltip: toolTip.hideToolTip()

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }

    Z.ToolTip {
        id: toolTip
        objectName: "chatToolTip"
    }
}
