import QtQuick 2.15
import controls.Button 1.0
import controls.CheckBox 1.0
import Kalvos 1.0 as K

// One anywhere location in the list: its number, whether it rings, and its details' button.
Item {
    id: row

    // The location (TqaLocation).
    property var location: null
    property K.QmlHelper helper: null
    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null

    signal editClicked

    implicitHeight: 30

    Checkbox {
        id: activeBox
        objectName: "activeBox"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        helper: row.helper
        checked: row.location ? row.location.active : false
        onClicked: {
            if (row.location)
                row.location.active = checked
        }
    }

    Text {
        objectName: "numberText"
        anchors.left: activeBox.right
        anchors.leftMargin: 6
        anchors.right: editButton.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: row.location ? row.location.phoneNumber : ""
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: K.Style.colors.blackText
    }

    TextButton {
        id: editButton
        objectName: "editButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        label.text: qsTr("Edit") + (languageWindow ? languageWindow.languageChangeProperty : "")
        onClicked: row.editClicked()
    }

    // The server answers a change with its report; a refused one leaves the box as the server has it.
    Connections {
        target: row.location
        ignoreUnknownSignals: true

        function onLocationChanged() {
            activeBox.checked = row.location.active
        }
        function onChangeFailed() {
            activeBox.checked = row.location.active
        }
    }
}
