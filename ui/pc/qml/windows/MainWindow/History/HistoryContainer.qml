import QtQuick 2.15
import Kalvos 1.0
import Kalvos 1.0 as K
import controls.ScrollBar 1.0
import controls.Indicators 1.0
import components 1.0

// The history pane: the header with the voice-mail line and the tabs, the history of the tab
// chosen (or a note while there is none to show) and its scroll bar. The list's current row and
// the selection handler's stay the same both ways.
Rectangle {
    id: container

    property alias listView: historyList
    // The main window: the tab chosen, keyboard steps, deletion.
    required property QtObject mainWindow
    required property QtObject timeline
    required property QtObject entries
    required property QtObject selection
    required property K.QmlHelper helper
    property QtObject menus: null
    property QtObject actions: null
    property int voiceMailCount: 0

    signal showTooltip(string text)
    signal hideTooltip()

    readonly property int filter: mainWindow.timelinefilterflag
    readonly property bool loadFailed: (filter === TimelineFilter.Call && timeline.calllogsRetrievalFailed)
                                       || (filter === TimelineFilter.VoiceMail && timeline.voicemailRetrievalFailed)

    color: K.Style.colors.whiteBackground

    onVisibleChanged: if (visible) historyList.forceActiveFocus()
    Component.onCompleted: historyList.forceActiveFocus()

    HistoryHeader {
        id: header
        objectName: "historyHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        mainWindow: container.mainWindow
        helper: container.helper
        timeline: container.timeline
        voiceMailCount: container.voiceMailCount
        onShowTooltip: text => container.showTooltip(text)
        onHideTooltip: container.hideTooltip()
    }

    Text {
        id: emptyNote
        objectName: "historyNote"
        anchors.top: header.bottom
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: container.width - 20
        visible: historyList.count === 0 || container.loadFailed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.blackText
        text: {
            if (container.filter === TimelineFilter.VoiceMail)
                return container.timeline.voicemailRetrievalFailed ? qsTr("Voicemail list failed to load")
                                                                   : qsTr("You have no voicemails")
            if (container.filter === TimelineFilter.Call)
                return container.timeline.calllogsRetrievalFailed ? qsTr("Call Logs list failed to load")
                                                                  : qsTr("Your call history is empty")
            return qsTr("Your chat history is empty")
        }
    }

    ListView {
        id: historyList
        objectName: "historyList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: scrollBar.visible ? scrollBar.left : parent.right
        anchors.bottom: parent.bottom
        clip: true
        visible: count > 0
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationWraps: false
        boundsBehavior: Flickable.StopAtBounds
        model: container.entries

        delegate: HistoryDelegate {
            listView: historyList
            mainWindow: container.mainWindow
            selection: container.selection
            helper: container.helper
            menus: container.menus
            actions: container.actions
            onSelected: historyList.forceActiveFocus()
        }

        onVisibleChanged: if (visible) forceActiveFocus()
        onCurrentIndexChanged: {
            const selection = container.selection
            if (selection.currentIndex === currentIndex)
                return
            selection.currentIndex = currentIndex
            if (selection.currentIndex !== currentIndex)
                currentIndex = selection.currentIndex
        }
        Connections {
            target: container.selection
            function onCurrentIndexChanged() {
                if (historyList.currentIndex !== container.selection.currentIndex)
                    historyList.currentIndex = container.selection.currentIndex
            }
        }

        // The Menu key and Shift+F10 open the current row's menu.
        K.MenuKeys.onRequested: {
            if (historyList.currentItem)
                historyList.currentItem.openContextMenu(Qt.NoModifier)
        }

        KeyStep { id: keyStep }
        Keys.onReleased: {
            const pressed = keyStep.release(event).key
            if (keyStep.isTab(pressed)) {
                container.mainWindow.moveSelection(pressed === Qt.Key_Backtab, false, true)
                event.accepted = true
            }
        }
        Keys.onPressed: {
            keyStep.press(event)
            const row = currentItem
            if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                event.accepted = true
            } else if (row && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                row.activate()
                event.accepted = true
            } else if (row && row.isVoiceMail && (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace)) {
                container.mainWindow.handleVoicemailDeleteKeyAction(event.key)
                event.accepted = true
            }
        }
    }

    FocusFrame {
        target: historyList
    }

    ScrollBar {
        id: scrollBar
        anchors.top: historyList.top
        anchors.bottom: historyList.bottom
        anchors.right: parent.right
        flickableArea: historyList
    }
}
