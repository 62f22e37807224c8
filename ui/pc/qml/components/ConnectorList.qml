import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import controls.CheckBox 1.0
import controls.ScrollBar 1.0

// The add-ins and the user's decision about each: Enable / Disable while they wait (the "New
// Add-ins" notification), or an Enabled check box (the preferences' add-ins page).
Item {
    id: root

    property bool useAcceptanceButtons: true
    // The window's names go first when it closes: the list then reads nothing of them.
    readonly property string lang: rootWindow ? rootWindow.languageChangeProperty : ""

    width: 350
    height: 200

    ListView {
        id: list

        objectName: "connectorList"
        anchors.fill: parent
        anchors.margins: 2
        anchors.rightMargin: scrollBar.width + 2
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: rootWindow ? rootWindow.addinsModel : null

        delegate: Rectangle {
            id: row

            readonly property bool accepted: !!model.connector && model.connector.state === K.ConnectorData.Accepted
            property bool expanded: model.expandedState

            objectName: "connector_" + index
            width: list.width
            height: Math.max(header.height, 28) + (details.visible ? details.height + 4 : 0)
            color: index % 2 === 1 ? K.Style.colors.lightBackground : "transparent"

            // The page draws an add-in that is not enabled faintly; the notification asks about it.
            readonly property real textOpacity: root.useAcceptanceButtons || accepted ? 1.0 : 0.5

            Row {
                id: header

                x: 4
                y: 4
                spacing: 6

                TextButton {
                    objectName: "expandButton"
                    keyboardFocusable: true
                    width: 14
                    height: 14
                    visible: !root.useAcceptanceButtons
                    label.text: row.expanded ? "-" : "+"
                    onClicked: row.expanded = !row.expanded
                }

                Text {
                    objectName: "connectorName"
                    width: row.width - 170
                    opacity: row.textOpacity
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.family: K.Style.fontFamily
                    text: model.name
                }
            }

            Item {
                anchors.right: parent.right
                anchors.rightMargin: 4
                y: 2
                width: 140
                height: 24

                Row {
                    anchors.fill: parent
                    spacing: 4
                    visible: root.useAcceptanceButtons

                    TextButton {
                        objectName: "enableButton"
                        keyboardFocusable: true
                        width: 68
                        height: 24
                        label.text: qsTr("Enable") + root.lang
                        onClicked: model.connector.state = K.ConnectorData.Accepted
                    }

                    TextButton {
                        objectName: "disableButton"
                        keyboardFocusable: true
                        width: 68
                        height: 24
                        label.text: qsTr("Disable") + root.lang
                        onClicked: model.connector.state = K.ConnectorData.Rejected
                    }
                }

                Checkbox {
                    objectName: "enabledCheckBox"
                    keyboardFocusable: true
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.useAcceptanceButtons
                    helper: qmlHelper
                    checked: row.accepted
                    label: qsTr("Enabled") + root.lang
                    onClicked: {
                        model.connector.state = checked ? K.ConnectorData.Accepted : K.ConnectorData.Rejected
                        // The click replaced the binding: the box follows the connector again.
                        checked = Qt.binding(function () {
                            return row.accepted
                        })
                    }
                }
            }

            Column {
                id: details

                objectName: "connectorDetails"
                x: root.useAcceptanceButtons ? 4 : 24
                anchors.top: header.bottom
                anchors.topMargin: 4
                visible: root.useAcceptanceButtons || row.expanded
                opacity: row.textOpacity

                Text {
                    objectName: "connectedLine"
                    visible: !root.useAcceptanceButtons
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.family: K.Style.fontFamily
                    text: qsTr("Connected: %1").arg(model.connected ? qsTr("Yes") : qsTr("No")) + root.lang
                }

                Text {
                    objectName: "vendorLine"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.family: K.Style.fontFamily
                    text: qsTr("Vendor Name: %1").arg(model.vendor) + root.lang
                }

                Text {
                    objectName: "descriptionLine"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.family: K.Style.fontFamily
                    text: qsTr("Description: %1").arg(model.description) + root.lang
                }

                Text {
                    objectName: "versionLine"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.family: K.Style.fontFamily
                    text: qsTr("Version: %1").arg(model.version) + root.lang
                }
            }
        }
    }

    ScrollBar {
        id: scrollBar

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        flickableArea: list
    }
}
