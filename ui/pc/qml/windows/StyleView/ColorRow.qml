import QtQuick 2.15
import Kalvos 1.0 as K

// One palette entry of the editor: its name, a swatch and its editable value.
FocusScope {
    id: row

    property string name
    property var value
    property bool current: false
    readonly property string valueText: value === undefined ? "" : String(value)

    signal commit(string text)
    signal next()
    signal previous()
    signal activated()

    height: 22

    Rectangle {
        anchors.fill: parent
        color: row.current ? K.Style.colors.activeBackground : "transparent"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            row.activated()
            valueField.input.forceActiveFocus()
        }
    }

    Text {
        id: nameText

        objectName: "name_" + row.name
        x: 4
        width: swatch.x - x - 6
        anchors.verticalCenter: parent.verticalCenter
        text: row.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        font.bold: /group\d_/.test(row.name)
        color: "#000000"
    }

    Rectangle {
        id: swatch

        objectName: "swatch_" + row.name
        x: 170
        width: 50
        height: 16
        anchors.verticalCenter: parent.verticalCenter
        color: row.valueText !== "" ? row.value : "transparent"
        border.color: "#808080"
        border.width: 1
    }

    ValueField {
        id: valueField

        objectName: "value_" + row.name
        anchors.left: swatch.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        height: 18
        focus: true
        storedValue: row.valueText
        input.onActiveFocusChanged: if (input.activeFocus) row.activated()
        onCommit: row.commit(text)
        onNext: row.next()
        onPrevious: row.previous()
    }
}
