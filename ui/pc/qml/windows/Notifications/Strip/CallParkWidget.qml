import QtQuick 2.15
import Kalvos 1.0 as K
import controls.EditBox 1.0

// The park panel: park the call on the user's own extension or on the one typed.
Rectangle {
    id: park

    property bool ownExtension: true
    // The view's helper: whether the theme has the radio images.
    property K.QmlHelper helper: null
    readonly property string radioOn: "qrc:/controls/CheckBox/radio_1.png"
    readonly property string radioOff: "qrc:/controls/CheckBox/radio_0.png"

    // Tab stops on a radio, a frame shows it has the keys, and Space, Return or Enter choose it.
    component Radio: Item {
        id: radio
        property bool selected: false
        readonly property string path: selected ? park.radioOn : park.radioOff
        readonly property bool imageShown: park.helper !== null && park.helper.checkResource(path)
        signal chosen()
        width: 12
        height: 12
        anchors.verticalCenter: parent.verticalCenter
        activeFocusOnTab: visible
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                radio.chosen()
            }
        }
        Image {
            anchors.centerIn: parent
            visible: parent.imageShown
            source: visible ? parent.path : ""
        }
        // Without the theme's images: a drawn radio button.
        Rectangle {
            anchors.fill: parent
            visible: !parent.imageShown
            radius: width / 2
            color: K.Style.colors.whiteBackground
            Rectangle {
                anchors.centerIn: parent
                width: 6
                height: 6
                radius: 3
                visible: parent.parent.selected
                color: K.Style.colors.activeBackground
            }
        }
        Rectangle {
            objectName: "keyFocusFrame"
            anchors.fill: parent
            anchors.margins: -2
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: K.Style.colors.highlightText
            visible: radio.activeFocus
        }
        MouseArea {
            anchors.fill: parent
            onClicked: parent.chosen()
        }
    }

    // The extension to park on; empty for the user's own.
    signal park(string extension)
    signal closed()

    function reset() {
        ownExtension = true
        extensionField.text = ""
    }
    // The panel takes the keys: Tab reaches its choices, Escape closes it.
    function takeKeys() {
        park.forceActiveFocus()
    }
    function submit() {
        park.park(ownExtension ? "" : extensionField.text)
        reset()
    }

    onVisibleChanged: {
        if (!visible)
            reset()
    }

    color: "transparent"
    border.width: 2
    border.color: K.Style.colors.mediumDivider
    // Escape does what the title's [Cancel] does (the strip keeps it from the window).
    Keys.onEscapePressed: park.closed()

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        color: K.Style.colors.darkBackground
        opacity: 0.9
    }

    Column {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6

        Text {
            objectName: "parkTitle"
            width: parent.width
            textFormat: Text.StyledText
            font.family: K.Style.fontFamily
            font.pixelSize: 12
            font.bold: true
            color: K.Style.colors.whiteText
            linkColor: K.Style.colors.highlightText
            text: qsTr("Park Call %1 [Cancel]%2").arg("<a href=\"cancel\" style=\"text-decoration:none\">").arg("</a>")
            onLinkActivated: park.closed()
        }

        Rectangle {
            width: parent.width
            height: 1
            color: K.Style.colors.mediumDivider
        }

        Row {
            spacing: 6
            height: 20

            Radio {
                objectName: "parkOwnRadio"
                selected: park.ownExtension
                onChosen: park.ownExtension = true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                font.family: K.Style.fontFamily
                font.pixelSize: 11
                color: K.Style.colors.whiteText
                text: qsTr("Use my extension")
                MouseArea {
                    anchors.fill: parent
                    onClicked: park.ownExtension = true
                }
            }
        }

        Row {
            id: otherRow
            spacing: 6
            height: 20
            width: parent.width

            Radio {
                objectName: "parkOtherRadio"
                selected: !park.ownExtension
                onChosen: {
                    park.ownExtension = false
                    extensionField.forceActiveFocus()
                }
            }
            Rectangle {
                width: Math.min(Math.max(extensionField.contentWidth, extensionField.optimalWidth) + 10,
                                0.9 * otherRow.width)
                height: 20
                radius: 4
                color: K.Style.colors.inputFieldBackground

                BackgroundTextInput {
                    id: extensionField
                    objectName: "parkExtensionField"
                    activeFocusOnTab: true
                    anchors.fill: parent
                    anchors.leftMargin: 5
                    anchors.rightMargin: 5
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 11
                    emptyTextFontSize: 11
                    emptyText: qsTr("Enter extension to park")
                    maximumLength: 20
                    validator: IntValidator {
                        bottom: 1
                        top: 9999999
                    }
                    // Typing picks its row; Tab passing through on the way to Park does not.
                    onTextEdited: park.ownExtension = false
                    Keys.onReturnPressed: park.submit()
                    Keys.onEnterPressed: park.submit()
                }
            }
        }

        StripButton {
            objectName: "parkButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 25
            text: qsTr("Park")
            onClicked: park.submit()
        }
    }
}
