import QtQuick 2.15
import controls.Button 1.0
import controls.CheckBox 1.0
import Kalvos 1.0 as K

// One call service with a number (a forwarding, the remote office): its state and number, and a form
// that changes them. Hidden when the account lacks the service.
Item {
    id: item

    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property var ssController: null
    property K.QmlHelper helper: null
    property string serviceName
    property string numberAttribute
    property string label
    readonly property alias exists: link.exists
    readonly property alias errorText: link.errorText
    property bool editing: false
    // Whether the form differs from what it opened with.
    property bool changed: false

    // The form opened; a page with several items closes the others.
    signal editStarted

    function activate() {
        closeEditor()
        link.activate()
    }

    function openEditor() {
        enableBox.checked = link.serviceState === 1
        numberField.text = link.number
        changed = false
        editing = true
        editStarted()
    }

    function closeEditor() {
        editing = false
    }

    function save() {
        const number = numberField.text.trim()
        // Forwarding to nowhere is no forwarding.
        link.change(enableBox.checked && number !== "" ? 1 : 0, number)
        closeEditor()
    }

    visible: link.exists
    implicitHeight: visible ? column.implicitHeight : 0

    CallServiceLink {
        id: link
        languageWindow: item.languageWindow
        ssController: item.ssController
        serviceName: item.serviceName
        numberAttribute: item.numberAttribute
    }

    Column {
        id: column
        width: parent.width
        spacing: 6

        Item {
            width: parent.width
            height: editButton.height

            Text {
                id: labelText
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: item.label
                font.pixelSize: 12
                font.bold: true
                font.family: K.Style.fontFamily
                color: K.Style.colors.blackText
            }

            Text {
                objectName: "stateText"
                anchors.left: labelText.right
                anchors.right: editButton.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: (!link.fetched ? "" : link.serviceState === 1
                    ? qsTr("Enabled ") + (link.number !== "" ? qsTr("to ") + link.number : "") : qsTr("Disabled "))
                       + (languageWindow ? languageWindow.languageChangeProperty : "")
                font.pixelSize: 12
                font.family: K.Style.fontFamily
                color: K.Style.colors.darkText
            }

            TextButton {
                id: editButton
                objectName: "editButton"
                anchors.right: parent.right
                label.text: qsTr("Edit") + (languageWindow ? languageWindow.languageChangeProperty : "")
                enabled: link.fetched && !item.editing
                onClicked: item.openEditor()
            }
        }

        Column {
            objectName: "editForm"
            visible: item.editing
            width: parent.width
            spacing: 6

            Checkbox {
                id: enableBox
                objectName: "enableBox"
                helper: item.helper
                label: qsTr("Enable service") + (languageWindow ? languageWindow.languageChangeProperty : "")
                onClicked: item.changed = true
            }

            NumberField {
                id: numberField
                objectName: "numberField"
                width: parent.width
                onEdited: item.changed = true
            }

            Row {
                spacing: 6

                TextButton {
                    objectName: "saveButton"
                    label.text: qsTr("Save") + (languageWindow ? languageWindow.languageChangeProperty : "")
                    enabled: item.changed
                    onClicked: item.save()
                }

                TextButton {
                    objectName: "cancelButton"
                    label.text: qsTr("Cancel") + (languageWindow ? languageWindow.languageChangeProperty : "")
                    onClicked: item.closeEditor()
                }
            }
        }

        PageMessage {
            objectName: "errorText"
            width: parent.width
            text: link.errorText
            color: K.Style.colors.errorText
        }
    }
}
