import QtQuick 2.15
import Kalvos 1.0 as K

// A one-line input that shows emptyText while it is empty.
TextInput {
    id: input

    property alias editText: input.text
    property alias emptyText: placeholder.text
    property color emptyTextColor: K.Style.colors.inputFieldPlaceholder
    property int emptyTextFontSize: 14
    property bool font_italic: false
    property bool font_bold: false
    readonly property real optimalWidth: placeholder.paintedWidth
    property bool emptyTextUsesActiveFocus: false
    // The window that gives the field its I-beam cursor; a popup has none.
    property QtObject hostWindow: null

    function setText(s) {
        text = s
    }
    function getText() {
        return text
    }
    function setUsername(s) {
        text = s
    }
    function resetInputCursorPosition() {
        cursorPosition = 0
    }
    function setEmptyText(s) {
        emptyText = s
    }

    font.pixelSize: 14
    font.family: K.Style.fontFamily
    font.italic: font_italic
    font.bold: font_bold
    color: K.Style.colors.inputFieldText
    selectByMouse: true
    selectedTextColor: K.Style.colors.whiteText
    selectionColor: K.Style.colors.activeBackground

    Component.onCompleted: {
        if (hostWindow)
            hostWindow.setItemCursor(input, Qt.IBeamCursor)
    }

    Placeholder {
        id: placeholder
        objectName: "placeholder"
        hasText: input.text.length > 0 || (input.emptyTextUsesActiveFocus && input.activeFocus)
        color: input.emptyTextColor
        font.pixelSize: input.emptyTextFontSize
    }
}
