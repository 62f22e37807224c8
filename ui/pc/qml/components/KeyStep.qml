import QtQuick 2.15

// A list steps when a key is released, once per press and as the key was pressed. The user may let
// go of Ctrl or Shift before the key itself: that release then carries other modifiers, and Shift+Tab's
// release comes as Tab. The widget view turns a plain Tab press into a press and a release at once and
// then passes the real release on too, perhaps to the item the first one gave the focus.
QtObject {
    property int pressedKey: 0
    property int pressedModifiers: Qt.NoModifier

    function isTab(key) { return key === Qt.Key_Tab || key === Qt.Key_Backtab }

    // Call on every press the item sees.
    function press(event) {
        pressedKey = event.key
        pressedModifiers = event.modifiers
    }

    // Call on a release: the key as it was pressed with the modifiers held then (key 0 when this
    // release belongs to no press seen here).
    function release(event) {
        const key = pressedKey
        const modifiers = pressedModifiers
        pressedKey = 0
        pressedModifiers = Qt.NoModifier
        const same = event.key === key || (isTab(event.key) && isTab(key))
        return { key: same ? key : 0, modifiers: same ? modifiers : Qt.NoModifier }
    }

    // The list gives the keys to the next Tab stop after it (before it, going back).
    function leave(list, forward) {
        const next = list.nextItemInFocusChain(forward)
        if (next && next !== list)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
}
