import QtQuick 2.15
import controls.Button 1.0
import controls.CheckBox 1.0
import controls.ScrollBar 1.0
import Kalvos 1.0 as K

// The simultaneous ring page: whether it is on, whether it spares a busy user, and the numbers
// that ring; "OK" sends them all.
Item {
    id: page

    property var ssController: null
    property var anywhereController: null
    property var ringController: null
    property var settingsWindow: null
    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property K.QmlHelper helper: null

    signal saveLocations

    function activate() {
    }

    Connections {
        target: page.ringController
        ignoreUnknownSignals: true

        // The server's answer, or its value again after a refusal.
        function onSimRingMainActiveChanged() {
            enabledBox.checked = page.ringController.simRingMainActive
        }
        function onChangeFailed() {
            enabledBox.checked = page.ringController.simRingMainActive
        }
        function onDoNotRingActiveChanged() {
            doNotRingBox.checked = page.ringController.doNotRingActive
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 10

        Checkbox {
            id: enabledBox
            objectName: "enabledBox"
            helper: page.helper
            label: qsTr("Enabled") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            checked: page.ringController ? page.ringController.simRingMainActive : false
            onClicked: {
                if (page.ringController)
                    page.ringController.simRingMainActive = checked
            }
        }

        Checkbox {
            id: doNotRingBox
            objectName: "doNotRingBox"
            width: parent.width
            textWrapping: true
            helper: page.helper
            label: qsTr("Do not ring my simultaneously ringing numbers if I'm already on a call.") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            checked: page.ringController ? page.ringController.doNotRingActive : false
            onClicked: {
                if (page.ringController)
                    page.ringController.doNotRingActive = checked
            }
        }

        Row {
            width: parent.width
            spacing: 6

            Text {
                width: 130
                wrapMode: Text.Wrap
                text: qsTr("Answer confirmation required") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                font.pixelSize: 11
                font.bold: true
                font.family: K.Style.fontFamily
                color: K.Style.colors.blackText
            }

            Text {
                anchors.bottom: parent.bottom
                text: qsTr("Phone Number / SIP-URI") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
                font.pixelSize: 11
                font.bold: true
                font.family: K.Style.fontFamily
                color: K.Style.colors.blackText
            }
        }

        Rectangle {
            width: parent.width
            height: 190
            color: "transparent"
            border.color: K.Style.colors.mediumDivider
            border.width: 1

            ListView {
                id: ringList
                objectName: "ringList"
                anchors.fill: parent
                anchors.margins: 3
                anchors.rightMargin: scrollBar.visible ? scrollBar.width + 3 : 3
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                model: page.ringController ? page.ringController.locations : null

                delegate: Row {
                    id: ringRow

                    readonly property var ringLocation: model.ringLocation

                    objectName: "ringLocation_" + index
                    spacing: 6

                    Item {
                        width: 130
                        height: numberField.height

                        Checkbox {
                            id: activeBox
                            objectName: "activeBox"
                            anchors.centerIn: parent
                            helper: page.helper
                            checked: ringRow.ringLocation ? ringRow.ringLocation.active : false
                            onClicked: {
                                ringRow.ringLocation.active = checked
                                // Follow the location again, also when a refused save restores it.
                                checked = Qt.binding(function () {
                                    return ringRow.ringLocation ? ringRow.ringLocation.active : false
                                })
                            }
                        }
                    }

                    NumberField {
                        id: numberField
                        objectName: "numberField"
                        width: ringList.width - 136
                        text: ringRow.ringLocation ? ringRow.ringLocation.phoneNumber : ""
                        onEdited: ringRow.ringLocation.phoneNumber = text
                    }
                }
            }

            ScrollBar {
                id: scrollBar
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                flickableArea: ringList
            }
        }

        TextButton {
            objectName: "okButton"
            label.text: qsTr("OK") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            onClicked: page.saveLocations()
        }
    }
}
