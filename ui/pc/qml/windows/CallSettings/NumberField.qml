import QtQuick 2.15
import controls.EditBox 1.0
import Kalvos 1.0 as K

// A framed one-line field for a phone number or address.
Rectangle {
    id: frame

    property alias text: input.text
    property alias input: input

    signal edited

    implicitWidth: 200
    implicitHeight: 24
    color: K.Style.colors.inputFieldBackground
    border.color: input.activeFocus ? K.Style.colors.activeBackground : K.Style.colors.mediumDivider
    border.width: 1

    BackgroundTextInput {
        id: input
        objectName: "numberInput"
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        font.pixelSize: 12
        emptyTextFontSize: 12
        onTextEdited: frame.edited()
    }
}
