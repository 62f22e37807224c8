import QtQuick 2.15
import Zelvana 1.0 as Z
import controls.ScrollBar 1.0

// The busy-lamp window's scene: the monitored colleagues' lines, growing with their number.
Rectangle {
    id: container
    objectName: "blfContainer"

    readonly property int rowHeight: 26
    readonly property int minimumRows: 6
    readonly property int maximumRows: 20

    width: 250
    height: minimumRows * rowHeight
    color: zarnStyle.colors.whiteBackground

    function rowsChanged(rows) {
        if (rows > minimumRows)
            rootWindow.setWindowHeight(Math.min(rows, maximumRows) * rowHeight)
    }

    Connections {
        target: blfSelectionModel
        function onCountChanged() { container.rowsChanged(blfSelectionModel.count) }
    }
    Component.onCompleted: rowsChanged(blfSelectionModel.count)

    ListView {
        id: list
        objectName: "blfList"
        anchors { fill: parent; leftMargin: 1 }
        clip: true
        focus: true
        keyNavigationWraps: false
        highlightMoveDuration: 1
        currentIndex: -1
        model: blfSelectionModel
        boundsBehavior: Flickable.StopAtBounds

        onCurrentIndexChanged: {
            if (blfSelectionHandler.currentIndex !== currentIndex)
                blfSelectionHandler.currentIndex = currentIndex
        }
        Connections {
            target: blfSelectionHandler
            function onCurrentIndexChanged() {
                if (list.currentIndex !== blfSelectionHandler.currentIndex)
                    list.currentIndex = blfSelectionHandler.currentIndex
            }
        }
        Keys.onReleased: event => {
            if (event.key === Qt.Key_Tab) {
                rootWindow.moveSelection(false)
                event.accepted = true
            } else if (event.key === Qt.Key_Backtab) {
                rootWindow.moveSelection(true)
                event.accepted = true
            }
        }

        delegate: BlfDelegate {
            width: list.width
            contact: model.contact
            rowIndex: index
            isSelected: model.isSelected
            window: rootWindow
            helper: qmlHelper
            selector: blfSelectionHandler
            dropHandler: blfContactsDragDropHandler
            languageChangeProperty: rootWindow.languageChangeProperty
            onShowTooltip: text => toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    ScrollBar {
        anchors { top: list.top; bottom: list.bottom; right: parent.right }
        flickableArea: list
    }

    Rectangle {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 1
        color: zarnStyle.colors.darkDivider
    }

    Z.ToolTip {
        id: toolTip
        objectName: "blfToolTip"
    }
}
