import QtQuick 2.15

// A one-line input that shows emptyText while it is empty.
TextInput {
    id: input

    property alias editText: input.text
    property alias emptyText: placeholder.text
    property color emptyTextColor: zarnStyle.colors.inputFieldPlaceholder
    property int emptyTextFontSize: 14
    property bool font_italic: false
    property bool font_bold: false
    readonly property real optimalWidth: placeholder.paintedWidth
    property bool emptyTextUsesActiveFocus: false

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
    font.family: zarnStyle.fontFamily
    font.italic: font_italic
    font.bold: font_bold
    color: zarnStyle.colors.inputFieldText
    selectByMouse: true
    selectedTextColor: zarnStyle.colors.whiteText
    selectionColor: zarnStyle.colors.activeBackground

    Component.onCompleted: {
        if (typeof rootWindow !== "undefined" && rootWindow)
            rootWindow.setItemCursor(input, Qt.IBeamCursor)
    }

    Placeholder {
        id: placeholder
        objectName: "placeholder"
        hasText: input.text.length > 0 || (input.emptyTextUsesActiveFocus && input.activeFocus)
        color: input.emptyTextColor
        font.pixelSize: input.emptyTextFontSize
    }
}
