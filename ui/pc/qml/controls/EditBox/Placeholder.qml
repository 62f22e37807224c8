import QtQuick 2.15
import Kalvos 1.0 as K

// The text an empty field shows in its place; it fades out once the field has text.
Text {
    id: placeholder

    property bool hasText: false

    anchors.left: parent.left
    anchors.top: parent.top
    textFormat: Text.PlainText
    font.family: K.Style.fontFamily

    states: State {
        name: "hasText"
        when: placeholder.hasText
        PropertyChanges {
            target: placeholder
            opacity: 0.0
        }
    }
    transitions: Transition {
        NumberAnimation {
            property: "opacity"
            duration: 150
        }
    }
}
