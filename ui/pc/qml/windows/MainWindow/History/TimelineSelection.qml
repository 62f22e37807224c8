import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Badge 1.0
import controls.Button 1.0

// The history's tabs (calls, chat, voice mail) in the configuration's order, each with the count of
// what is new of its kind. Hidden when there is only one tab.
Flow {
    id: selection

    // The main window (its history tabs, the filter shown and setFilterForTimelineTab) and the
    // timeline, whose counts the badges show.
    required property QtObject mainWindow
    property QtObject timeline: null
    property K.QmlHelper helper: null

    readonly property QtObject tabs: mainWindow.timelinetabsSorted
    readonly property int tabCount: tabs ? tabs.rowCount() : 0

    signal showTooltip(string text)
    signal hideTooltip

    function newCount(filterType) {
        if (!timeline)
            return 0
        switch (filterType) {
        case K.TimelineFilter.Chat: return timeline.missedChatCount
        case K.TimelineFilter.Call: return timeline.missedCallsCount
        case K.TimelineFilter.VoiceMail: return timeline.unreadVoiceMailsCount
        }
        return 0
    }

    visible: tabCount > 1
    height: visible ? 28 : 0

    Repeater {
        model: selection.tabs

        Rectangle {
            id: tab

            required property int index
            required property int filterType
            required property string display

            objectName: "timelineTab_" + filterType
            width: selection.tabCount > 0 ? Math.floor(selection.width / selection.tabCount) : 0
            height: 28
            border { width: 1; color: K.Style.colors.whiteBackground }
            color: selection.mainWindow.timelinefilterflag === filterType ? K.Style.colors.historyTabActive
                 : (tabButton.hovered ? K.Style.colors.historyTabHover : K.Style.colors.historyTab)

            Button {
                id: tabButton
                objectName: "tabButton"

                anchors.centerIn: parent
                width: 35
                height: 28
                image_base: tab.display
                helper: selection.helper
                useActiveBackground: false
                onClicked: selection.mainWindow.setFilterForTimelineTab(tab.index)
                onEntered: selection.showTooltip(selection.mainWindow.timelinetabsModel.getToolTip(tab.index))
                onExited: selection.hideTooltip()
            }

            Badge {
                objectName: "tabBadge"

                readonly property int count: selection.newCount(tab.filterType)

                anchors { right: parent.right; top: parent.top; rightMargin: 20; topMargin: 4 }
                useExtendedMargin: true
                badgeText: String(count)
                visible: count > 0
            }
        }
    }
}
