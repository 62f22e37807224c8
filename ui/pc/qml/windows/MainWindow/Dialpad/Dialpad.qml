import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import controls.ScrollBar 1.0

// The dial pad pane: the number field, the twelve keys and the call buttons. Enter with an empty
// field fills in the last dialled number instead of calling.
Rectangle {
    id: dialpad

    // The main window: the active call, the last dialled number, the dial pad text, voice mail.
    required property QtObject mainWindow
    required property K.QmlHelper helper
    // The main actions provider: the default action Enter triggers, the buttons' tool tips.
    property QtObject provider: null
    property QtObject menus: null
    property QtObject clipboard: null
    property alias inputField: inputField

    readonly property bool voiceMailEnabled: mainWindow.configXml !== null && mainWindow.configXml.voiceMailEnabled
    readonly property var keys: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]

    signal showTooltip(string text)
    signal hideTooltip()

    color: K.Style.colors.whiteBackground

    function setViewFocused() {
        inputField.focusInput()
    }
    function fillInLastNumber() {
        inputField.text = dialpad.mainWindow.lastDialedNumber
        inputField.input.cursorPosition = inputField.text.length
    }
    function keyImage(key) {
        return "qrc:/windows/MainWindow/Dialpad/dialpad_" + (key === "*" ? "star" : key === "#" ? "hash" : key)
    }

    onVisibleChanged: {
        if (visible)
            setViewFocused()
    }

    Connections {
        target: dialpad.mainWindow
        function onDialpadText(text) {
            inputField.text = text
            inputField.input.cursorPosition = text.length
        }
    }

    Flickable {
        id: flickable
        anchors { left: parent.left; right: scrollBar.visible ? scrollBar.left : parent.right; top: parent.top; bottom: parent.bottom }
        contentHeight: content.height
        flickableDirection: Flickable.VerticalFlick
        clip: true

        Column {
            id: content
            width: flickable.width

            DialpadInputField {
                id: inputField
                objectName: "dialpadInputField"
                width: parent.width
                height: Math.floor(width / 4.5)
                activeCallSession: dialpad.mainWindow.activeCommsFilter
                                   ? dialpad.mainWindow.activeCommsFilter.activeCallCommsSession : null
                mainWindow: dialpad.mainWindow
                menus: dialpad.menus
                clipboard: dialpad.clipboard
                helper: dialpad.helper
                onEnterPressed: {
                    if (text.length === 0)
                        dialpad.fillInLastNumber()
                    else if (dialpad.provider)
                        dialpad.provider.triggerDefaultAction()
                }
            }

            Rectangle {
                width: parent.width
                height: 2
                color: K.Style.colors.activeBackground
            }

            Rectangle {
                width: parent.width
                height: grid.height
                color: K.Style.colors.mediumDivider

                Grid {
                    id: grid
                    columns: 3
                    spacing: 1
                    width: parent.width

                    Repeater {
                        model: dialpad.keys

                        delegate: Button {
                            readonly property string key: modelData
                            readonly property bool voiceMailKey: key === "1" && dialpad.voiceMailEnabled

                            objectName: "dialpadKey_" + key
                            // The digits make numbers and PINs: the log names no key.
                            logName: "dial pad key"
                            width: Math.floor((grid.width - 2) / 3)
                            height: 40
                            color: K.Style.colors.whiteBackground
                            hoverColor: K.Style.colors.dialpadHoverButtonBackground
                            activeColor: K.Style.colors.dialpadActiveButtonBackground
                            useHoverBackground: true
                            helper: dialpad.helper
                            image_base: dialpad.keyImage(key)
                            label.text: helper.checkResource(image_base + "_normal.png") ? "" : key
                            label.font.pixelSize: 20

                            Image {
                                anchors.centerIn: parent
                                visible: parent.voiceMailKey
                                source: visible ? (parent.pressedDown
                                                   ? "qrc:/windows/MainWindow/Dialpad/dialpad_voicemail_active.png"
                                                   : "qrc:/windows/MainWindow/Dialpad/dialpad_voicemail_normal.png")
                                                : ""
                            }

                            property bool held: false
                            onPressed: held = false
                            onClicked: {
                                if (!held)
                                    inputField.insert(key)
                                inputField.focusInput()
                            }
                            onDoubleClicked: inputField.insert(key)
                            onPressAndHold: {
                                held = true
                                if (key === "1") {
                                    inputField.text = ""
                                    dialpad.mainWindow.checkVoiceMails()
                                } else {
                                    inputField.insert(key === "0" ? "+" : key === "*" ? "," : key)
                                }
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: 5
            }

            DialpadCallButtons {
                id: callButtons
                objectName: "dialpadCallButtons"
                x: count % 2 === 1 ? (parent.width - width) / 2 : parent.width - width
                height: Math.max(40, Math.floor(parent.width / 7))
                model: dialpad.mainWindow.dialpadButtonsModel
                areaWidth: parent.width
                inCall: inputField.inCall
                fieldEmpty: inputField.text.length === 0
                helper: dialpad.helper
                provider: dialpad.provider
                onFillInLastNumber: dialpad.fillInLastNumber()
                onShowTooltip: dialpad.showTooltip(text)
                onHideTooltip: dialpad.hideTooltip()
            }
        }
    }

    ScrollBar {
        id: scrollBar
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        flickableArea: flickable
    }
}
