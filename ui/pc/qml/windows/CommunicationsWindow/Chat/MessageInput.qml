import QtQuick 2.15
import Kalvos 1.0 as K

// The message the user writes: plain text, wrapped, in a scroll area that follows the cursor. Enter
// sends, Enter with Shift, Ctrl or Alt breaks the line. While typing it tells so; ten seconds
// without a keystroke, or an empty text, end that.
// What is typed is kept whatever the chat is doing: while it cannot send (the chat service is not
// connected yet, the chat action not yet offered) the text still goes into the field, and an Enter
// then waits (sendPending) and sends the field's text as soon as the chat can.
Flickable {
    id: input

    // The chat can send now.
    property bool inputEnabled: false
    // There is a chat to write to; without it, or without the room, no key is taken.
    property bool hasChat: true
    property bool roomExists: true
    readonly property bool acceptsText: hasChat && roomExists
    // An Enter came while the chat could not send.
    property bool sendPending: false
    property int maxLength: 0
    // The window's cut/copy/paste/select-all relay, or null.
    property QtObject actionsHandler: null
    property alias text: edit.text
    property alias editor: edit
    property int typingTimeout: 10000

    signal sendRequested(string text)
    signal typingChanged(bool typing)
    signal menuRequested()
    signal cursorMoved()

    function send() {
        sendPending = false
        if (edit.text.length === 0)
            return
        sendRequested(edit.text)
        edit.clear()
    }

    onInputEnabledChanged: {
        if (inputEnabled && sendPending)
            send()
    }

    // Puts the text at the cursor, leaving the cursor after it.
    function insertAtCursor(text) {
        var position = edit.cursorPosition
        edit.insert(position, text)
        edit.cursorPosition = position + text.length
    }

    function ensureVisible(rect) {
        if (contentY >= rect.y)
            contentY = rect.y
        else if (contentY + height <= rect.y + rect.height)
            contentY = rect.y + rect.height - height
    }

    contentWidth: width
    contentHeight: edit.paintedHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: false

    Timer {
        id: typingTimer
        interval: input.typingTimeout
        onTriggered: input.typingChanged(false)
    }

    TextEdit {
        id: edit
        objectName: "messageInput"
        width: input.width
        height: Math.max(implicitHeight, input.height)
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        readOnly: !input.acceptsText
        persistentSelection: false
        font.family: K.Style.fontFamily
        font.pixelSize: 12
        color: K.Style.colors.blackText

        onCursorRectangleChanged: input.ensureVisible(cursorRectangle)
        onCursorPositionChanged: input.cursorMoved()
        onSelectedTextChanged: {
            if (activeFocus && input.actionsHandler)
                input.actionsHandler.selectedText = selectedText
        }
        onActiveFocusChanged: {
            if (activeFocus && input.actionsHandler)
                input.actionsHandler.selectedText = selectedText
        }
        onTextChanged: {
            if (input.maxLength > 0 && text.length > input.maxLength) {
                var position = Math.min(cursorPosition, input.maxLength)
                text = text.substring(0, input.maxLength)
                cursorPosition = position
                return
            }
            if (text.length > 0) {
                if (!input.inputEnabled)
                    return
                input.typingChanged(true)
                typingTimer.restart()
            } else {
                input.sendPending = false
                typingTimer.stop()
                input.typingChanged(false)
            }
        }

        Keys.onPressed: {
            // Read-only: the key is not taken here.
            if (!input.acceptsText) {
                event.accepted = false
                return
            }
            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                return
            event.accepted = true
            if (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier)) {
                input.insertAtCursor("\n")
                return
            }
            if (text.length === 0)
                return
            if (input.inputEnabled)
                input.send()
            else
                input.sendPending = true
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            cursorShape: Qt.IBeamCursor
            onClicked: input.menuRequested()
        }
    }

    Connections {
        target: input.actionsHandler
        ignoreUnknownSignals: true
        function onCopy() {
            if (edit.cursorVisible)
                edit.copy()
        }
        function onCut() {
            if (edit.cursorVisible && !edit.readOnly)
                edit.cut()
        }
        function onPaste() {
            if (edit.cursorVisible && !edit.readOnly)
                edit.paste()
        }
        function onSelectAll() {
            if (edit.cursorVisible)
                edit.selectAll()
        }
    }
}
