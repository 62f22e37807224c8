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
    property K.QmlHelper helper: null

    // The row whose details are shown (-1: the list shows), and the one whose details are awaited.
    property int detailsIndex: -1
    property int awaitedIndex: -1
    property var detailsLocation: null
    property var awaitedLocation: null
    property bool adding: false

    signal addLocation(string number)
    signal saveLocation(int index, bool isNew)
    signal fetchLocationDetails(int index)

    function activate() {
    }

    function editLocation(index, location) {
        adding = false
        awaitedIndex = index
        awaitedLocation = location
        fetchLocationDetails(index)
    }

    function showDetails(index) {
        if (index !== awaitedIndex)
            return
        detailsLocation = awaitedLocation
        awaitedIndex = -1
        awaitedLocation = null
        if (!detailsLocation)
            return
        diversionBox.checked = detailsLocation.useDiversionInhibitor
        confirmationBox.checked = detailsLocation.answerConfirmationRequired
        callControlBox.checked = detailsLocation.halcyraCallControl
        detailsIndex = index
    }

    function closeDetails() {
        detailsIndex = -1
        detailsLocation = null
    }

    function saveDetails() {
        const index = detailsIndex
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
        const index = detailsIndex
        closeDetails()
        if (anywhereController)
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
            page.awaitedIndex = -1
            page.awaitedLocation = null
        }
    }

    Column {
        objectName: "listPane"
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10
        visible: page.detailsIndex < 0

        Checkbox {
            id: alertAllBox
            objectName: "alertAllBox"
            width: parent.width
            textWrapping: true
            helper: page.helper
            label: qsTr("Alert all enabled locations for Click-To-Dial")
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
            label.text: qsTr("Add New Location")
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
                label.text: qsTr("Save")
                onClicked: page.saveNewLocation()
            }
        }
    }

    Column {
        objectName: "detailsPane"
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10
        visible: page.detailsIndex >= 0

        Text {
            objectName: "detailsNumber"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: qsTr("Location:") + " " + (page.detailsLocation ? page.detailsLocation.phoneNumber : "")
            font.pixelSize: 12
            font.bold: true
            font.family: K.Style.fontFamily
            color: K.Style.colors.blackText
        }

        Checkbox {
            id: diversionBox
            objectName: "diversionBox"
            helper: page.helper
            label: qsTr("Diversion Inhibitor")
        }

        Checkbox {
            id: confirmationBox
            objectName: "confirmationBox"
            helper: page.helper
            label: qsTr("Answer Confirmation")
        }

        Checkbox {
            id: callControlBox
            objectName: "callControlBox"
            helper: page.helper
            label: qsTr("Call Control")
        }

        Row {
            spacing: 6

            TextButton {
                objectName: "detailsSaveButton"
                label.text: qsTr("Save")
                onClicked: page.saveDetails()
            }

            TextButton {
                objectName: "deleteButton"
                label.text: qsTr("Delete Location")
                onClicked: deleteQuestion.open()
            }

            TextButton {
                objectName: "detailsCancelButton"
                label.text: qsTr("Cancel")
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
                objectName: "deleteQuestion"
                title: qsTr("Deleting Location")
                message: qsTr("You are about to delete a location.\nAre you sure you want to continue?")
                cancelVisible: true
                onAccepted: page.deleteDetails()
            }
        }
    }

    ShadowingActivity {
        objectName: "detailsWait"
        anchors.fill: parent
        visible: page.awaitedIndex >= 0
    }
}
