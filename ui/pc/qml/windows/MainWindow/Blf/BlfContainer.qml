import QtQuick 2.15
import Kalvos 1.0 as K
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
        // The Menu key and Shift+F10 open the current row's menu.
        K.MenuKeys.onRequested: {
            if (list.currentItem !== null)
                list.currentItem.openContextMenu(Qt.NoModifier)
        }
        // One Tab stop: the arrows step the selection, Return or Space answers the selected ringing
        // line; Tab goes on to the rows' answer buttons.
        activeFocusOnTab: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                rootWindow.moveSelection(event.key === Qt.Key_Up)
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                const row = list.currentItem
                if (row !== null && row.answerVisible)
                    rootWindow.pickupBlfCall(row.contact)
                event.accepted = true
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                const forward = event.key === Qt.Key_Tab
                list.tabFrom(forward ? -1 : list.count, forward)
                event.accepted = true
            }
        }

        // Tab goes from the list through the ringing rows' answer buttons in the rows' order and back
        // to the list: Qt's own chain skips the list once one of its buttons has the keys.
        function tabFrom(rowIndex, forward) {
            for (let i = forward ? rowIndex + 1 : rowIndex - 1; i >= 0 && i < list.count; i += forward ? 1 : -1) {
                list.positionViewAtIndex(i, ListView.Contain)
                const row = list.itemAtIndex(i)
                if (row !== null && row.answerVisible) {
                    row.focusAnswer()
                    return
                }
            }
            // Coming back by Tab the keys land on a row, which shows where the arrows start.
            if (list.currentIndex < 0)
                rootWindow.moveSelection(false)
            // The list is the scope of its buttons: focusing it would give the keys back to the
            // button that had them.
            const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason
            if (list.currentItem !== null)
                list.currentItem.forceActiveFocus(reason)
            else
                list.forceActiveFocus(reason)
        }

        Rectangle {
            objectName: "keyFocusFrame"
            anchors.fill: parent
            z: 1
            color: "transparent"
            border.width: 1
            border.color: zarnStyle.colors.activeBackground
            // The current row shows its own frame.
            visible: list.activeFocus && list.currentItem === null
            // Over the view, not its scrolling content.
            Component.onCompleted: parent = list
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
            onTabOut: forward => list.tabFrom(rowIndex, forward)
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
