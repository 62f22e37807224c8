import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import controls.ScrollBar 1.0
import "traffic.js" as Traffic

// The XMPP debug console: the client's traffic, filtered and indented, and an input whose text the
// buttons send or receive on the client's stream. A right click copies a row into the input;
// Ctrl+Shift+C clears the list, Ctrl+Shift+T and Ctrl+Shift+B go to its first and last row,
// Ctrl+Shift+W closes the window. The list keeps the last keptRows rows: a flood of stanzas would
// otherwise grow it, and the time each row takes, without end.
Rectangle {
    id: root

    readonly property int keptRows: 2000
    readonly property int margin: 6
    readonly property int spacing: 4

    signal sendData(string xml)
    signal receiveData(string xml)
    signal scriptedData

    function log(description) {
        console.log("QML:XmppDebugConsole = " + description)
    }

    function prefixOf(type) {
        switch (type) {
        case K.ConsoleStream.Debug:
            return "DEBUG: "
        case K.ConsoleStream.Information:
        case K.ConsoleStream.Any:
            return "INFO: "
        case K.ConsoleStream.Warning:
            return "WARNING: "
        case K.ConsoleStream.Received:
            return "RECEIVED: "
        case K.ConsoleStream.Sent:
            return "SENT: "
        default:
            return "ERROR NOT FOUND: "
        }
    }

    function colorOf(type) {
        if (type === K.ConsoleStream.Received)
            return K.Style.colors.redText
        if (type === K.ConsoleStream.Sent)
            return "blue"
        return K.Style.colors.blackText
    }

    function appendTraffic(type, text) {
        var stanza = type === K.ConsoleStream.Sent || type === K.ConsoleStream.Received
        var notice = stanza ? Traffic.droppedNotice(text, filters.enabled) : ""
        if (notice !== "") {
            type = K.ConsoleStream.Information
            text = notice
            stanza = false
        }
        // What does not parse (the stream's opening tag) shows as it came.
        var tree = stanza ? qmlHelper.formatXmlToTree(text).trim() : ""
        traffic.append({
                           "type": type,
                           "raw": text,
                           "shown": prefixOf(type) + (tree !== "" ? tree : text)
                       })
        if (traffic.count > keptRows)
            traffic.remove(0, traffic.count - keptRows)
        // Once for a burst of rows: each move lays the list out again.
        Qt.callLater(list.positionViewAtEnd)
    }

    function handleKey(event) {
        if ((event.modifiers & Qt.ControlModifier) === 0 || (event.modifiers & Qt.ShiftModifier) === 0)
            return
        switch (event.key) {
        case Qt.Key_C:
            log("Ctrl+Shift+C: clearing the list")
            traffic.clear()
            break
        case Qt.Key_T:
            log("Ctrl+Shift+T: scrolling to the first row")
            list.currentIndex = 0
            list.positionViewAtBeginning()
            break
        case Qt.Key_B:
            log("Ctrl+Shift+B: scrolling to the last row")
            list.currentIndex = traffic.count - 1
            list.positionViewAtEnd()
            break
        case Qt.Key_W:
            log("Ctrl+Shift+W: closing")
            rootWindow.close()
            break
        default:
            return
        }
        event.accepted = true
    }

    width: 800
    height: 600
    color: K.Style.colors.whiteBackground

    Keys.onPressed: handleKey(event)

    Connections {
        target: rootWindow
        function onTrafficUpdate(message_type, text) {
            root.appendTraffic(message_type, text)
        }
    }

    ListModel {
        id: traffic
        objectName: "traffic"
    }

    Column {
        anchors.fill: parent
        anchors.margins: root.margin
        spacing: root.spacing

        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.family: K.Style.fontFamily
            font.pointSize: 16
            font.bold: true
            color: K.Style.colors.blackText
            text: qsTr("Debug Console")
        }

        Rectangle {
            width: parent.width
            height: 400
            border.color: K.Style.colors.darkDivider

            ListView {
                id: list

                objectName: "trafficList"
                anchors.fill: parent
                anchors.margins: 1
                anchors.rightMargin: scrollBar.width + 1
                clip: true
                currentIndex: -1
                model: traffic
                boundsBehavior: Flickable.StopAtBounds
                delegate: TrafficRow {
                    objectName: "trafficRow" + index
                    width: list.width
                    text: model.shown
                    textColor: root.colorOf(model.type)
                    selected: ListView.isCurrentItem
                    onLeftClicked: list.currentIndex = index
                    onRightClicked: {
                        root.log("copying row " + index + " into the input")
                        input.text = model.raw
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

        Rectangle {
            width: parent.width
            height: 80
            border.color: K.Style.colors.darkDivider

            Flickable {
                id: inputArea

                anchors.fill: parent
                anchors.margins: 3
                clip: true
                contentWidth: width
                contentHeight: input.height
                boundsBehavior: Flickable.StopAtBounds

                TextEdit {
                    id: input

                    objectName: "input"
                    width: inputArea.width
                    height: Math.max(implicitHeight, inputArea.height)
                    focus: true
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    font.family: K.Style.fontFamily
                    font.pixelSize: 12
                    color: K.Style.colors.inputFieldText
                    Keys.onPressed: root.handleKey(event)
                }
            }
        }

        Row {
            id: buttons

            readonly property real buttonWidth: (width - spacing * 3) / 4

            width: parent.width
            spacing: root.spacing

            TextButton {
                objectName: "sendButton"
                width: buttons.buttonWidth
                label.text: qsTr("Send")
                onClicked: root.sendData(input.text)
            }
            TextButton {
                objectName: "receiveButton"
                width: buttons.buttonWidth
                label.text: qsTr("Receive")
                onClicked: root.receiveData(input.text)
            }
            TextButton {
                objectName: "scriptButton"
                width: buttons.buttonWidth
                label.text: qsTr("Run script")
                onClicked: root.scriptedData()
            }
            TextButton {
                objectName: "closeButton"
                width: buttons.buttonWidth
                label.text: qsTr("Close")
                onClicked: rootWindow.close()
            }
        }

        TrafficFilters {
            id: filters

            helper: qmlHelper
            onTopMostClicked: {
                root.log("keep window top most: " + checked)
                rootWindow.setAlwaysOnTop(checked)
            }
        }
    }
}
