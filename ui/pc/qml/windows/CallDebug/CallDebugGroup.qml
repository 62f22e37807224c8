import QtQuick 2.15
import Kalvos 1.0 as K

// One framed group of statistics under its title.
Rectangle {
    id: group

    property string title
    property var rows: []
    property QtObject info: null

    height: column.height + 12
    color: K.Style.colors.whiteBackground
    border.width: 1
    border.color: K.Style.colors.mediumDivider

    Column {
        id: column

        x: 6
        y: 6
        width: group.width - 12
        spacing: 2

        Text {
            width: parent.width
            elide: Text.ElideRight
            font.family: K.Style.fontFamily
            font.pixelSize: 12
            font.bold: true
            color: K.Style.colors.darkText
            text: group.title
        }

        Repeater {
            model: group.rows

            CallDebugRow {
                width: column.width
                name: modelData.name
                label: modelData.label
                kind: modelData.kind || "text"
                info: group.info
            }
        }
    }
}
