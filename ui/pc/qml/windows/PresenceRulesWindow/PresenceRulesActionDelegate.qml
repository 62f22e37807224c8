import QtQuick 2.15
import Kalvos 1.0 as K

// One action of the selected presence rule: a radio image, its text and, for forwarding, the number.
Item {
    id: row

    property int action: 0
    property var rule: null
    property string text
    property bool hasParam: false
    readonly property bool selected: rule !== null && rule.action === action

    signal modified

    function select() {
        if (rule !== null && rule.action !== action) {
            rule.action = action
            modified()
        }
    }

    objectName: "actionRow" + action
    height: 20

    Image {
        id: radio

        objectName: "radio"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        source: row.selected ? "qrc:/windows/PresenceRules/radiobtn1.png" : "qrc:/windows/PresenceRules/radiobtn0.png"
    }

    Text {
        id: label

        anchors.left: radio.right
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        text: row.text
    }

    MouseArea {
        anchors.left: parent.left
        anchors.right: label.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        onClicked: row.select()
    }

    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 18
        visible: row.hasParam
        color: K.Style.colors.inputFieldBackground
        radius: 4
        border.color: K.Style.colors.mediumDivider

        K.QmlClipboardAdapter {
            id: clipboard
        }

        TextInput {
            id: number

            objectName: "forwardNumber"
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            font.pixelSize: 12
            font.family: K.Style.fontFamily
            maximumLength: 80
            validator: RegularExpressionValidator {
                regularExpression: /(^(sip|sips|tel):([a-zA-Z0-9@.+;=\-]*)|[+]?[\d*#-])*/
            }
            text: row.rule !== null ? row.rule.param : ""
            onTextEdited: {
                if (row.rule !== null && row.rule.param !== text) {
                    row.rule.param = text
                    row.modified()
                }
            }
            onActiveFocusChanged: {
                if (activeFocus)
                    row.select()
            }
            Keys.onPressed: {
                if (event.matches(StandardKey.SelectAll) || event.matches(StandardKey.Copy)
                        || event.matches(StandardKey.Cut)) {
                    event.accepted = true
                } else if (event.matches(StandardKey.Paste)) {
                    event.accepted = true
                    var pasted = clipboard.getPhoneNumberOrTelUri()
                    number.remove(number.selectionStart, number.selectionEnd)
                    number.insert(number.cursorPosition, pasted)
                    if (row.rule !== null) {
                        row.rule.param = number.text
                        row.modified()
                    }
                }
            }
        }
    }
}
