import QtQuick 2.15

// The editable value of an editor row. On Tab, Enter, Return and Down (forward) or Backtab and Up
// (back) a text that differs from storedValue is committed, then the row asks to move on.
FocusScope {
    id: field

    property string storedValue
    property alias input: input

    signal commit(string text)
    signal next()
    signal previous()

    function isForward(key) {
        return key === Qt.Key_Tab || key === Qt.Key_Enter || key === Qt.Key_Return || key === Qt.Key_Down
    }

    function isBackward(key) {
        return key === Qt.Key_Backtab || key === Qt.Key_Up
    }

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
        border.color: input.activeFocus ? "#808080" : "#c8c8c8"
        border.width: 1
    }

    TextInput {
        id: input

        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 12
        color: "#000000"
        clip: true
        selectByMouse: true
        focus: true
        text: field.storedValue

        Keys.onPressed: {
            var forward = field.isForward(event.key)
            if (!forward && !field.isBackward(event.key))
                return
            event.accepted = true
            if (text !== field.storedValue) {
                field.commit(text)
                // A refused value leaves storedValue as it was: show it again, and keep following it.
                text = Qt.binding(function() { return field.storedValue })
            }
            if (forward)
                field.next()
            else
                field.previous()
        }
    }
}
