import QtQuick 2.15

// Cut, Copy, Paste and Select All from the text-field menu, applied to the focused field. The
// password field takes only Paste and Select All: its text never leaves it.
Connections {
    // The window's text-field actions handler.
    property QtObject actionsHandler
    property Item urlField
    property Item userCombo
    property Item passwordField

    target: actionsHandler

    function onCopy() {
        if (urlField.focus)
            urlField.copy()
        else if (userCombo.focus)
            userCombo.copy()
    }
    function onCut() {
        if (urlField.focus)
            urlField.cut()
        else if (userCombo.focus)
            userCombo.cut()
    }
    function onPaste() {
        if (urlField.focus)
            urlField.paste()
        else if (userCombo.focus)
            userCombo.paste()
        else if (passwordField.focus)
            passwordField.paste()
    }
    function onSelectAll() {
        if (urlField.focus)
            urlField.selectAll()
        else if (userCombo.focus)
            userCombo.selectAll()
        else if (passwordField.focus)
            passwordField.selectAll()
    }
}
