import QtQuick 2.15
import windows.StyleView 1.0

// The palette editor. Its own chrome keeps fixed colours, so that it stays readable whatever the
// palette is turned into.
Rectangle {
    id: root

    // The "Font name" row; Ctrl+Shift+F in the list or a font change reveals it.
    property bool fontSelectorVisible: false

    height: 600
    color: "#ffffff"

    Item {
        id: fontRow

        objectName: "fontRow"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.fontSelectorVisible ? 22 : 0
        visible: root.fontSelectorVisible

        Text {
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            text: "Font name"
            font.pixelSize: 12
            font.bold: true
            color: "#000000"
        }

        ValueField {
            objectName: "fontValue"
            // Lined up with the colour values below.
            anchors.left: parent.left
            anchors.leftMargin: 226
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            height: 18
            storedValue: zarnStyle.fontFamily
            onCommit: zarnStyle.fontFamily = text
        }
    }

    ListView {
        id: colorList

        objectName: "colorList"
        anchors.top: fontRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 6
        clip: true
        focus: true
        model: zarnStyle.colorNames
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds

        function step(delta) {
            currentIndex = (currentIndex + delta + count) % count
        }

        delegate: ColorRow {
            width: colorList.width
            name: modelData
            value: zarnStyle.colors[modelData]
            current: ListView.isCurrentItem
            onActivated: colorList.currentIndex = index
            onCommit: zarnStyle.setColor(modelData, text)
            onNext: colorList.step(1)
            onPrevious: colorList.step(-1)
        }

        Keys.onPressed: {
            var chord = Qt.ControlModifier | Qt.ShiftModifier
            if (event.key === Qt.Key_F && (event.modifiers & chord) === chord) {
                root.fontSelectorVisible = true
                event.accepted = true
            }
        }
    }

    Flow {
        id: buttons

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        spacing: 6

        EditorButton {
            objectName: "randomizeButton"
            text: "Randomize all"
            onClicked: zarnStyle.randomizeAll()
        }

        EditorButton {
            objectName: "invertButton"
            text: "Invert all"
            onClicked: zarnStyle.invertAll()
        }

        EditorButton {
            objectName: "defaultsButton"
            text: "Defaults"
            onClicked: zarnStyle.setDefaults()
        }

        EditorButton {
            objectName: "importButton"
            text: "Import"
            onClicked: rootWindow.importCsv()
        }

        EditorButton {
            objectName: "exportButton"
            text: "Export"
            onClicked: rootWindow.exportCsv(root.fontSelectorVisible)
        }
    }
}
