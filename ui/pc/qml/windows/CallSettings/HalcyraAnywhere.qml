import QtQuick 2.15
import controls.Button 1.0
import controls.CheckBox 1.0
import controls.ScrollBar 1.0
import Kalvos 1.0 as K

// The anywhere page: whether click-to-dial alerts every location, the locations with their details,
// and adding and deleting locations.
Item {
    id: page

    property var ssController: null
    property var anywhereController: null
    property var ringController: null
    property var settingsWindow: null
    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property K.QmlHelper helper: null

    // The location whose details are shown, and the one whose details are awaited, by their ids
    // (-1: none): rows move whenever the server's list changes.
    property int detailsId: -1
    property int awaitedId: -1
    property var detailsLocation: null
    property var awaitedLocation: null
    property bool adding: false

    signal addLocation(string number)
    signal saveLocation(int index, bool isNew)
    signal fetchLocationDetails(int index)

    function activate() {
    }

    // The row of the location with that id now; -1 when it has gone.
    function rowOf(id) {
        return id >= 0 && anywhereController ? anywhereController.rowOfLocation(id) : -1
    }

    function editLocation(index, location) {
        adding = false
        if (!location)
            return
        awaitedId = location.locationId
        awaitedLocation = location
        fetchLocationDetails(index)
    }

    function showDetails(index) {
        if (awaitedId < 0 || rowOf(awaitedId) !== index)
            return
        detailsLocation = awaitedLocation
        detailsId = awaitedId
        stopWaiting()
        if (!detailsLocation) {
            closeDetails()
            return
        }
        diversionBox.checked = detailsLocation.useDiversionInhibitor
        confirmationBox.checked = detailsLocation.answerConfirmationRequired
        callControlBox.checked = detailsLocation.halcyraCallControl
    }

    function stopWaiting() {
        awaitedId = -1
        awaitedLocation = null
    }

    // The list changed: a location awaited or shown that has gone is given up.
    function dropGoneLocations() {
        if (awaitedId >= 0 && rowOf(awaitedId) < 0)
            stopWaiting()
        if (detailsId >= 0 && rowOf(detailsId) < 0)
            closeDetails()
    }

    function closeDetails() {
        detailsId = -1
        detailsLocation = null
    }

    function saveDetails() {
        const index = rowOf(detailsId)
        if (index < 0) {
            closeDetails()
            return
        }
        detailsLocation.useDiversionInhibitor = diversionBox.checked
        detailsLocation.answerConfirmationRequired = confirmationBox.checked
        detailsLocation.halcyraCallControl = callControlBox.checked
        closeDetails()
        saveLocation(index, false)
        // The list shows the server's locations again, the save's answer included.
        if (anywhereController)
            anywhereController.updateLists()
    }

    function deleteDetails() {
        const index = rowOf(detailsId)
        closeDetails()
        if (index >= 0)
            anywhereController.removeLocation(index)
    }

    function saveNewLocation() {
        const number = newNumberField.text.trim()
        if (number === "")
            return
        addLocation(number)
        newNumberField.text = ""
        adding = false
    }

    Connections {
        target: page.anywhereController
        ignoreUnknownSignals: true

        function onLocationDetailsReady(index) {
            page.showDetails(index)
        }
        // The server answers a change with alertAll's value; a refusal keeps the server's.
        function onAlertAllChanged() {
            alertAllBox.checked = page.anywhereController.alertAll
        }
        // Nothing more will come for the details awaited.
        function onOperationFailed() {
            page.stopWaiting()
        }
    }

    Connections {
        target: page.anywhereController ? page.anywhereController.locations : null
        ignoreUnknownSignals: true

        function onRowsRemoved() {
            page.dropGoneLocations()
        }
        function onModelReset() {
            page.dropGoneLocations()
        }
    }

    Column {
        objectName: "listPane"
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10
        visible: page.detailsId < 0

        Checkbox {
            id: alertAllBox
            objectName: "alertAllBox"
            width: parent.width
            textWrapping: true
            helper: page.helper
            label: qsTr("Alert all enabled locations for Click-To-Dial") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            checked: page.anywhereController ? page.anywhereController.alertAll : false
            onClicked: {
                if (page.anywhereController)
                    page.anywhereController.alertAll = checked
            }
        }

        Rectangle {
            width: parent.width
            height: 180
            color: "transparent"
            border.color: K.Style.colors.mediumDivider
            border.width: 1

            ListView {
                id: locationsList
                objectName: "locationsList"
                anchors.fill: parent
                anchors.margins: 1
                anchors.rightMargin: scrollBar.visible ? scrollBar.width + 1 : 1
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: page.anywhereController ? page.anywhereController.locations : null

                delegate: LocationItem {
                    objectName: "location_" + index
                    width: locationsList.width
                    location: model.location
                    helper: page.helper
                    languageWindow: page.languageWindow
                    onEditClicked: page.editLocation(index, model.location)
                }
            }

            ScrollBar {
                id: scrollBar
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                flickableArea: locationsList
            }
        }

        TextButton {
            objectName: "addButton"
            label.text: qsTr("Add New Location") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            onClicked: page.adding = !page.adding
        }

        Row {
            objectName: "addForm"
            visible: page.adding
            spacing: 6

            NumberField {
                id: newNumberField
                objectName: "newNumberField"
                width: 250
            }

            TextButton {
                objectName: "addSaveButton"
                label.text: qsTr("Save") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                onClicked: page.saveNewLocation()
            }
        }
    }

    Column {
        objectName: "detailsPane"
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10
        visible: page.detailsId >= 0

        Text {
            objectName: "detailsNumber"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: qsTr("Location:") + " " + (page.detailsLocation ? page.detailsLocation.phoneNumber : "")
                   + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            font.pixelSize: 12
            font.bold: true
            font.family: K.Style.fontFamily
            color: K.Style.colors.blackText
        }

        Checkbox {
            id: diversionBox
            objectName: "diversionBox"
            helper: page.helper
            label: qsTr("Diversion Inhibitor") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
        }

        Checkbox {
            id: confirmationBox
            objectName: "confirmationBox"
            helper: page.helper
            label: qsTr("Answer Confirmation") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
        }

        Checkbox {
            id: callControlBox
            objectName: "callControlBox"
            helper: page.helper
            label: qsTr("Call Control") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
        }

        Row {
            spacing: 6

            TextButton {
                objectName: "detailsSaveButton"
                label.text: qsTr("Save") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                onClicked: page.saveDetails()
            }

            TextButton {
                objectName: "deleteButton"
                label.text: qsTr("Delete Location") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                onClicked: deleteQuestion.open()
            }

            TextButton {
                objectName: "detailsCancelButton"
                label.text: qsTr("Cancel") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                onClicked: page.closeDetails()
            }
        }
    }

    // Made when first asked: the page needs no message box until then.
    Loader {
        id: deleteQuestion
        anchors.fill: parent
        active: false

        function open() {
            active = true
            item.open()
        }

        sourceComponent: Component {
            Popup2Buttons {
                languageWindow: page.languageWindow
                objectName: "deleteQuestion"
                title: qsTr("Deleting Location") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                message: qsTr("You are about to delete a location.\nAre you sure you want to continue?") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                cancelVisible: true
                onAccepted: page.deleteDetails()
            }
        }
    }

    ShadowingActivity {
        objectName: "detailsWait"
        anchors.fill: parent
        visible: page.awaitedId >= 0
    }
}
