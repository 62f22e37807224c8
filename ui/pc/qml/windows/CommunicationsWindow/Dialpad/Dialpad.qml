import QtQuick 2.15
import Kalvos 1.0 as K

// The communications window's dial pad (rootWindow is the dial pad view): what is pressed or typed
// becomes tones on the session's call and shows in the display. The digits are often a PIN, so they
// are never logged and the display empties when the call ends.
Rectangle {
    id: dialpad
    objectName: "commsDialpad"

    readonly property QtObject session: rootWindow.session
    readonly property QtObject call: session ? session.call : null
    readonly property bool inCall: call !== null && call.state !== K.Call.NotInACall
    readonly property var keys: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]
    readonly property int keyWidth: 52
    readonly property int keyHeight: 35
    readonly property int frameWidth: 4
    property alias displayText: display.text

    function keyCharacter(value) {
        return value === 10 ? "*" : value === 11 ? "#" : String(value)
    }
    function keyValue(key) {
        return key === "*" ? 10 : key === "#" ? 11 : parseInt(key, 10)
    }

    function sendDTMF(value) {
        if (!inCall)
            return
        var tone = Number(value)
        display.text += keyCharacter(tone)
        call.sendDTMF(tone)
    }

    function appendClipboardText() {
        if (!inCall)
            return
        var text = clipboard.getDialpadText()
        if (text.length === 0)
            return
        display.text += text
        call.appendDTMFSequence(text)
    }

    onInCallChanged: {
        if (!inCall)
            display.text = ""
    }

    width: grid.width + 2 * frameWidth
    height: displayBox.height + 1 + grid.height + 2 * frameWidth
    color: zarnStyle.colors.darkDivider

    K.QmlClipboardAdapter {
        id: clipboard
    }

    Column {
        x: dialpad.frameWidth
        y: dialpad.frameWidth

        Rectangle {
            id: displayBox
            width: grid.width
            height: 35
            color: zarnStyle.colors.whiteBackground

            Image {
                readonly property string path: "qrc:/windows/CommunicationsWindow/Dialpad/dialpad_display_bg.png"
                anchors.fill: parent
                source: qmlHelper.checkResource(path) ? path : ""
            }
            Text {
                id: display
                objectName: "dialpadDisplay"
                anchors.fill: parent
                anchors.leftMargin: 5
                anchors.rightMargin: 5
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideLeft
                textFormat: Text.PlainText
                font.family: zarnStyle.fontFamily
                font.pixelSize: 18
                color: zarnStyle.colors.blackText
            }
        }

        Rectangle {
            width: grid.width
            height: 1
            color: zarnStyle.colors.mediumDivider
        }

        Grid {
            id: grid
            columns: 3
            spacing: 1

            Repeater {
                model: dialpad.keys

                delegate: DialpadKey {
                    objectName: "commsDialpadKey_" + modelData
                    width: dialpad.keyWidth
                    height: dialpad.keyHeight
                    key: modelData
                    imagePath: "qrc:/windows/CommunicationsWindow/Dialpad/dp"
                               + (modelData === "*" ? "star" : modelData === "#" ? "hash" : modelData)
                    imageShown: qmlHelper.checkResource(imagePath + "_normal.png")
                    normalColor: zarnStyle.colors.whiteBackground
                    hoverColor: zarnStyle.colors.dialpadHoverButtonBackground
                    pressedColor: zarnStyle.colors.dialpadActiveButtonBackground
                    textColor: zarnStyle.colors.blackText
                    fontFamily: zarnStyle.fontFamily
                    onSend: dialpad.sendDTMF(dialpad.keyValue(key))
                }
            }
        }
    }
}
