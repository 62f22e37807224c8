import QtQuick 2.15
import Kalvos 1.0 as K

// A plain-text, wrapping editor that shows emptyText while it is empty and, with maxMessageLength
// above 0, keeps its text to that many characters.
TextEdit {
    id: edit

    property alias emptyText: placeholder.text
    property color emptyTextColor: K.Style.colors.inputFieldPlaceholder
    property bool emptyTextItalic: true
    property int emptyTextFontSize: fontSize
    property bool emptyTextUsesActiveFocus: true
    property int fontSize: 12
    property string fontFamily: K.Style.fontFamily
    property int maxMessageLength: 0

    // The text cut to the limit; the cursor goes back one character, or to the end when it was
    // beyond it. A character made of two halves is not cut in the middle.
    function enforceMaxLength() {
        if (maxMessageLength <= 0 || text.length <= maxMessageLength)
            return
        var end = maxMessageLength
        var code = text.charCodeAt(end - 1)
        if (code >= 0xD800 && code <= 0xDBFF)
            --end
        var position = cursorPosition - 1
        text = text.substring(0, end)
        cursorPosition = Math.max(0, Math.min(position, length))
    }

    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font.pixelSize: fontSize
    font.family: fontFamily
    color: K.Style.colors.inputFieldText
    selectedTextColor: K.Style.colors.whiteText
    selectionColor: K.Style.colors.activeBackground

    onTextChanged: enforceMaxLength()

    Placeholder {
        id: placeholder
        objectName: "placeholder"
        hasText: edit.length > 0 || (edit.emptyTextUsesActiveFocus && edit.activeFocus)
        color: edit.emptyTextColor
        font.pixelSize: edit.emptyTextFontSize
        font.italic: edit.emptyTextItalic
        font.family: edit.fontFamily
    }
}
