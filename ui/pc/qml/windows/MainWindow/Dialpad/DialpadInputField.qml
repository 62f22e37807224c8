import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The number typed on the dial pad. Outside a call it is the number to call (each change goes to
// the main window); during a call what is typed also goes to the call as tones.
Item {
    id: field

    // The communication whose call takes the tones; null outside a call.
    property QtObject activeCallSession: null
    required property QtObject mainWindow
    property QtObject menus: null
    property QtObject clipboard: null
    property K.QmlHelper helper: null
    property alias text: input.text
    property alias input: input
    readonly property QtObject call: activeCallSession ? activeCallSession.call : null
    readonly property bool inCall: call !== null && call.callState !== K.Call.NotInACall

    // Enter outside a call.
    signal enterPressed(string text)

    function focusInput() {
        input.forceActiveFocus()
    }
    // Replaces the selection with the characters; during a call they are also sent.
    function insert(characters) {
        if (characters.length === 0)
            return
        var start = input.selectionStart
        input.remove(input.selectionStart, input.selectionEnd)
        input.insert(start, characters)
        input.cursorPosition = start + characters.length
        if (inCall)
            call.appendDTMFSequence(characters)
    }
    function deleteLast() {
        if (input.text.length > 0)
            input.text = input.text.slice(0, -1)
        input.cursorPosition = input.text.length
    }
    function pasteDialpadText() {
        if (clipboard)
            insert(clipboard.getDialpadText())
    }

    onActiveCallSessionChanged: input.text = ""
    onInCallChanged: input.text = ""

    TextMetrics {
        id: largeText
        font.family: K.Style.fontFamily
        font.pixelSize: 32
        text: input.text
    }

    TextInput {
        id: input
        objectName: "dialpadInput"
        anchors.left: parent.left
        anchors.leftMargin: 7
        anchors.right: clearButton.left
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: TextInput.AlignRight
        font.family: K.Style.fontFamily
        // Measured at the large size: the field's own width follows its font, so it cannot decide it.
        font.pixelSize: largeText.advanceWidth > field.width - clearButton.width - 14 ? 26 : 32
        color: K.Style.colors.darkText
        clip: true
        cursorVisible: activeFocus
        validator: RegularExpressionValidator { regularExpression: /[\d+*#,]*/ }
        cursorDelegate: Rectangle {
            width: 1
            color: K.Style.colors.darkText
            SequentialAnimation on opacity {
                loops: Animation.Infinite
                running: input.activeFocus
                NumberAnimation { to: 0; duration: 0 }
                PauseAnimation { duration: 500 }
                NumberAnimation { to: 1; duration: 0 }
                PauseAnimation { duration: 500 }
            }
        }

        onTextChanged: {
            if (!field.inCall)
                field.mainWindow.dialpadTextChanged(text)
        }
        onSelectedTextChanged: {
            if (field.menus && field.menus.textfieldActionsHandler)
                field.menus.textfieldActionsHandler.selectedText = selectedText
        }

        Keys.onPressed: {
            if (event.modifiers & Qt.ControlModifier) {
                if (event.key === Qt.Key_V) {
                    field.pasteDialpadText()
                    event.accepted = true
                } else if (event.key !== Qt.Key_A && event.key !== Qt.Key_C && event.key !== Qt.Key_X) {
                    event.accepted = true
                }
                return
            }
            var enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            if (!field.inCall) {
                if (enter) {
                    field.enterPressed(input.text)
                    event.accepted = true
                }
                return
            }
            if (enter) {
                field.insert("#")
                event.accepted = true
            } else if (event.text.length === 1 && "0123456789*#,".indexOf(event.text) >= 0) {
                field.insert(event.text)
                event.accepted = true
            }
        }

        Text {
            objectName: "dialpadPlaceholder"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text.length === 0
            font.family: K.Style.fontFamily
            font.pixelSize: 16
            color: K.Style.colors.lightText
            text: field.inCall ? qsTr("Enter digits") : qsTr("Start new call")
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: {
                if (field.menus)
                    field.menus.openTextFieldMenu()
            }
        }
    }

    Connections {
        target: field.menus ? field.menus.textfieldActionsHandler : null
        enabled: input.activeFocus
        function onCopy() { input.copy() }
        function onCut() { input.cut() }
        function onPaste() { field.pasteDialpadText() }
        function onSelectAll() { input.selectAll() }
    }

    // Deletes the last character; held, it deletes a few more and then empties the field.
    Button {
        id: clearButton
        objectName: "dialpadClear"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
        visible: !field.inCall && input.text.length > 0
        image_base: "qrc:/windows/MainWindow/Dialpad/delbutton"
        helper: field.helper
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "\u232B"
        label.font.pixelSize: 16

        property double pressedAt: 0
        property int ticks: 0
        property bool held: false

        onPressed: {
            field.deleteLast()
            pressedAt = Date.now()
            held = false
        }
        onDoubleClicked: field.deleteLast()
        onPressAndHold: {
            field.deleteLast()
            held = true
            ticks = 0
            repeat.start()
        }
        onReleased: {
            if (held)
                repeat.stop()
            else if (Date.now() - pressedAt > 800)
                field.deleteLast()
            held = false
        }

        Timer {
            id: repeat
            objectName: "dialpadClearRepeat"
            interval: 300
            repeat: true
            onTriggered: {
                clearButton.ticks += 1
                if (clearButton.ticks < 4) {
                    field.deleteLast()
                    return
                }
                input.text = ""
                stop()
            }
        }
    }
}
