import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import controls.CommunicationButtons 1.0

// The card's footer: the contact's communication buttons at the left, the card's commands at the
// right (Import, Add, Save, Cancel, Edit, Delete), each shown when the card's mode offers it.
Rectangle {
    id: footer

    property var card: null
    property var contact: null
    property K.QmlHelper helper: null
    property bool anyFieldHasValue: false
    readonly property bool temporary: contact !== null && contact.isTemporary
    // The provider makes its actions anew when the contact's change: read the action again then.
    property int actionsRevision: 0
    readonly property var addAction: actionsRevision >= 0 && card && card.actionsProvider
                                     ? card.actionsProvider.getActionAsVariant(K.Action.AddContact) : null
    readonly property bool viewing: card !== null && !card.editMode && !card.addMode

    signal saveFieldsRequested
    signal restoreFieldsRequested

    height: 35
    color: K.Style.colors.bottomBarBackground

    Connections {
        target: footer.card ? footer.card.actionsProvider : null
        function onModelReset() { footer.actionsRevision++ }
        function onRowsInserted() { footer.actionsRevision++ }
        function onRowsRemoved() { footer.actionsRevision++ }
        function onDataChanged() { footer.actionsRevision++ }
    }

    CommunicationButtons {
        objectName: "communicationButtons"
        keyboardFocusable: true
        anchors { left: parent.left; top: parent.top }
        visible: footer.card !== null && !footer.card.editMode && (!footer.card.addMode || footer.temporary)
        model: footer.card ? footer.card.actionsProvider : null
        provider: footer.card ? footer.card.actionsProvider : null
        helper: footer.helper
    }

    Row {
        anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
        spacing: 5

        TextButton {
            objectName: "importButton"
            keyboardFocusable: true
            visible: footer.card !== null && footer.card.importFromDirectoryPossible
            label.text: qsTr("Import") + languageMark()
            onClicked: footer.card.importFromDirectory()
        }
        TextButton {
            objectName: "addButton"
            keyboardFocusable: true
            visible: footer.card !== null && (footer.card.addMode || footer.temporary) && footer.addAction !== null
                     && footer.addAction.enabled
            enabled: footer.anyFieldHasValue
            label.text: qsTr("Add") + languageMark()
            onClicked: {
                footer.saveFieldsRequested()
                footer.card.editMode = false
                footer.card.addContact()
            }
        }
        TextButton {
            objectName: "saveButton"
            keyboardFocusable: true
            visible: footer.card !== null && footer.card.editMode
            label.text: qsTr("Save") + languageMark()
            onClicked: {
                footer.saveFieldsRequested()
                footer.card.saveFields()
                footer.card.editMode = false
            }
        }
        TextButton {
            objectName: "cancelButton"
            keyboardFocusable: true
            visible: footer.card !== null && (footer.card.addMode || footer.card.editMode)
            label.text: qsTr("Cancel") + languageMark()
            onClicked: {
                if (footer.card.addMode) {
                    footer.card.close()
                    return
                }
                footer.card.editMode = false
                footer.card.discardFields()
                footer.restoreFieldsRequested()
            }
        }
        TextButton {
            objectName: "editButton"
            keyboardFocusable: true
            visible: footer.viewing && !footer.temporary && !footer.card.readOnlyMode
            label.text: qsTr("Edit") + languageMark()
            onClicked: footer.card.editMode = true
        }
        TextButton {
            objectName: "deleteButton"
            keyboardFocusable: true
            visible: footer.viewing && !footer.temporary && !footer.card.readOnlyMode
            label.text: qsTr("Delete") + languageMark()
            onClicked: footer.card.deleteContact()
        }
    }

    // Re-evaluates the labels on a language change.
    function languageMark() {
        return footer.card ? footer.card.languageChangeProperty : ""
    }
}
