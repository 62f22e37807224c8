import QtQuick 2.15
import Kalvos 1.0 as K

// One statistic: its label and value; a check box, a number to apply or a gain bar where the
// engine lets the user change it.
Item {
    id: row

    property string name
    property string label
    property string kind: "text"
    property QtObject info: null
    readonly property var value: info && info.values ? info.values[name] : undefined
    readonly property string valueText: value === undefined ? "-" : String(value)

    height: 20

    Text {
        id: caption

        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width / 2
        elide: Text.ElideRight
        font.family: K.Style.fontFamily
        font.pixelSize: 11
        color: K.Style.colors.mediumText
        text: row.label
    }

    Text {
        anchors.left: caption.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.kind === "text"
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: 11
        color: K.Style.colors.darkText
        text: row.valueText
    }

    Rectangle {
        objectName: "check_" + row.name
        anchors.left: caption.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.kind === "check"
        width: 14
        height: 14
        border.width: 1
        border.color: K.Style.colors.darkDivider
        color: row.value === true ? K.Style.colors.activeBackground : K.Style.colors.whiteBackground

        MouseArea {
            anchors.fill: parent
            onClicked: if (row.info) row.info.setValue(row.name, row.value !== true)
        }
    }

    Row {
        anchors.left: caption.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.kind === "number"
        spacing: 4

        Rectangle {
            width: 60
            height: 18
            border.width: 1
            border.color: K.Style.colors.mediumDivider
            color: K.Style.colors.inputFieldBackground

            TextInput {
                id: number

                objectName: "number_" + row.name
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                font.family: K.Style.fontFamily
                font.pixelSize: 11
                color: K.Style.colors.inputFieldText
                validator: IntValidator {}
                text: row.valueText
                onAccepted: if (row.info) row.info.setValue(row.name, text)
            }
        }

        Rectangle {
            width: apply.implicitWidth + 10
            height: 18
            color: K.Style.colors.mediumBackground

            Text {
                id: apply

                anchors.centerIn: parent
                font.family: K.Style.fontFamily
                font.pixelSize: 11
                color: K.Style.colors.darkText
                text: qsTr("Apply")
            }

            MouseArea {
                anchors.fill: parent
                onClicked: if (row.info) row.info.setValue(row.name, number.text)
            }
        }
    }

    Rectangle {
        id: gain

        anchors.left: caption.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.kind === "gain"
        width: 100
        height: 8
        color: K.Style.colors.mediumBackground

        Rectangle {
            height: parent.height
            width: parent.width * Math.max(0, Math.min(100, Number(row.value) || 0)) / 100
            color: K.Style.colors.activeBackground
        }

        MouseArea {
            anchors.fill: parent
            onClicked: if (row.info) row.info.setValue(row.name, Math.round(100 * mouse.x / gain.width))
        }
    }
}
