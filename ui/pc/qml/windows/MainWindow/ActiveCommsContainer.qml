import QtQuick 2.15
import Kalvos 1.0 as K
import controls.ScrollBar 1.0
import controls.Indicators 1.0
import components 1.0
import windows.MainWindow.ActiveCommunications 1.0

// The communications under way, above the search field: a header that opens and closes the list
// and the list itself. It takes no room while there is nothing to show, and at most three quarters
// of the window's area.
Rectangle {
    id: container

    // The main window: the active-communications models, the list's open state, the selection
    // steps, the default action and the session texts.
    required property QtObject mainWindow
    // The list's rows (the main window's selectable list over the filter) and its selection.
    required property QtObject activeList
    required property QtObject activeSelection
    required property K.QmlHelper helper
    property QtObject menus: null
    property QtObject contactSelection: null
    property QtObject dragDropHandler: null
    // Told when a row takes the focus.
    property QtObject focusing: null
    property QtObject clipboard: null
    // The height of the window's area for the panes (the left pane's height).
    property real windowAreaHeight: 600

    readonly property QtObject filter: mainWindow.activeCommsFilter
    readonly property QtObject communications: mainWindow.activeCommsModel
    readonly property int total: communications ? communications.count : 0
    readonly property int shown: list.count
    readonly property bool filterOpen: filter !== null && filter.open
    readonly property int headerHeight: 23
    readonly property int rowHeight: 35
    property alias listView: list

    signal showTooltip(string text)
    signal hideTooltip()
    signal dialpadFocusWanted()

    color: K.Style.colors.whiteBackground
    clip: true
    height: shown === 0 && total === 0 ? 0 : Math.min(headerHeight + shown * rowHeight + 2, windowAreaHeight * 0.75)

    // A single call opens the list, even one the user closed.
    Connections {
        target: container.communications
        function onCountChanged() {
            if (container.total === 1 && container.communications.hasCall)
                container.filter.open = true
        }
        function onSessionsChanged() {
            if (container.total === 1 && container.communications.hasCall)
                container.filter.open = true
        }
    }

    Rectangle {
        id: header
        objectName: "activeHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 21
        color: K.Style.colors.mediumBackground
        enabled: container.total > 1 || !(container.communications && container.communications.hasCall)

        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: K.Style.colors.darkDivider }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: K.Style.colors.darkDivider }

        Text {
            id: headerText
            objectName: "activeHeaderText"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 11
            font.family: K.Style.fontFamily
            color: K.Style.colors.darkText
            style: Text.Raised
            styleColor: K.Style.colors.darkTextShadow
            textFormat: Text.PlainText
            text: (container.filterOpen ? "\u25BC " : "\u25BA ")
                  + (container.total === 1 || container.filterOpen ? qsTr("Active (%1)").arg(container.total)
                                                                  : qsTr("Active (%1 of %2)").arg(container.shown)
                                                                    .arg(container.total))
        }
        MouseArea {
            objectName: "activeHeaderMouse"
            anchors.fill: parent
            onClicked: {
                container.filter.open = !container.filter.open
                container.mainWindow.setActiveCommExpanded(container.filter.open)
            }
        }
    }

    ListView {
        id: list
        objectName: "activeList"
        anchors { left: parent.left; right: scrollBar.visible ? scrollBar.left : parent.right }
        anchors.top: parent.top
        anchors.topMargin: container.headerHeight
        anchors.bottom: closingLine.top
        clip: true
        // A Tab stop while it has rows, as the contact list.
        activeFocusOnTab: count > 0
        currentIndex: -1
        highlightFollowsCurrentItem: false
        interactive: contentHeight > height
        model: container.activeList

        delegate: ActiveCommunicationDelegate {
            listView: list
            mainWindow: container.mainWindow
            activeSelection: container.activeSelection
            helper: container.helper
            menus: container.menus
            contactSelection: container.contactSelection
            dragDropHandler: container.dragDropHandler
            focusing: container.focusing
            clipboard: container.clipboard
            onDialpadFocusWanted: container.dialpadFocusWanted()
            onShowTooltip: container.showTooltip(text)
            onHideTooltip: container.hideTooltip()
        }

        onCurrentIndexChanged: {
            if (container.activeSelection.currentIndex !== currentIndex)
                container.activeSelection.currentIndex = currentIndex
        }
        Connections {
            target: container.activeSelection
            function onCurrentIndexChanged() {
                if (list.currentIndex !== container.activeSelection.currentIndex)
                    list.currentIndex = container.activeSelection.currentIndex
            }
        }

        // The Menu key and Shift+F10 open the current row's menu.
        K.MenuKeys.onRequested: {
            if (list.currentItem)
                list.currentItem.openContextMenu(Qt.NoModifier)
        }
        KeyStep { id: keyStep }
        Keys.onReleased: {
            const pressed = keyStep.release(event)
            if (keyStep.isTab(pressed.key)) {
                // Row by row; past the last row (or at once with Ctrl) on to the next control.
                const back = pressed.key === Qt.Key_Backtab
                if ((pressed.modifiers & Qt.ControlModifier) || !container.mainWindow.moveSelection(back, false))
                    keyStep.leave(list, !back)
                event.accepted = true
            }
        }
        Keys.onPressed: {
            keyStep.press(event)
            if (keyStep.isTab(event.key)) {
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                container.mainWindow.triggerDefaultAction()
                event.accepted = true
            }
        }
        // Without a row it would hold keys that move nothing; the contact list keeps them.
        Component.onCompleted: if (count > 0) forceActiveFocus()
    }

    FocusFrame {
        target: list
        applies: list.count > 0
    }

    ScrollBar {
        id: scrollBar
        anchors.top: list.top
        anchors.bottom: list.bottom
        anchors.right: parent.right
        flickableArea: list
    }

    Rectangle {
        id: closingLine
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        color: K.Style.colors.activeBackground
    }
}
