import QtQuick 2.15
import Kalvos 1.0 as K
import controls.EditBox 1.0

// The own status text on one line. Focus selects it all; leaving (Return, Enter, Tab or a click
// elsewhere) publishes it; Escape puts back the published one. Line breaks become blanks.
Rectangle {
    id: box

    // The own presence object, or null.
    property QtObject presence: null
    property bool editable: false
    property alias emptyText: edit.emptyText
    readonly property alias text: edit.text

    function forceActiveFocus() {
        edit.forceActiveFocus()
    }
    function leave() {
        edit.focus = false
    }

    height: 25
    color: edit.activeFocus ? K.Style.colors.whiteBackground : "transparent"
    border.width: edit.activeFocus ? 1 : 0
    border.color: K.Style.colors.mediumDivider

    BackgroundTextEdit {
        id: edit
        objectName: "statusTextEdit"

        anchors { fill: parent; leftMargin: 3; rightMargin: 3; topMargin: 5 }
        wrapMode: TextEdit.NoWrap
        fontSize: 11
        maxMessageLength: 160
        readOnly: !box.editable
        clip: true
        text: box.presence ? box.presence.statusText : ""

        onTextChanged: {
            if (text.indexOf("\n") >= 0 || text.indexOf("\r") >= 0) {
                var position = cursorPosition
                text = text.replace(/\r\n|\r|\n/g, " ")
                cursorPosition = Math.min(position, length)
            }
        }
        onActiveFocusChanged: {
            if (activeFocus)
                selectAll()
            else if (box.presence && !readOnly)
                box.presence.statusText = text
        }
        Keys.onPressed: function(event) {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Tab) {
                box.leave()
                event.accepted = true
            } else if (event.key === Qt.Key_Escape) {
                text = box.presence ? box.presence.statusText : ""
                box.leave()
                event.accepted = true
            }
        }
        // The published text comes back from the service; it replaces the shown one unless the
        // user is typing.
        Connections {
            target: box.presence
            function onPresenceStateChanged() {
                if (!edit.activeFocus)
                    edit.text = box.presence.statusText
            }
        }
    }
}
