import QtQuick 2.15
import Zelvana 1.0 as Z

// The frame of the main window. The window (rootWindow) answers the session's state; the panes
// are loaded into the pane area, one at a time, by the "activeView" item's state.
Rectangle {
    id: mainwindow

    // Set by the window from the message-waiting source.
    property int voiceMailMessagesCount: 0
    // The component shown in the pane area; empty until the panes exist.
    property url paneSource: ""

    implicitWidth: 300
    implicitHeight: 600
    color: zarnStyle && zarnStyle.colors["lightBackground"] !== undefined ? zarnStyle.colors["lightBackground"]
                                                                            : "white"

    // The window was resized: nothing of the frame may stay open over the old geometry.
    function windowResized() {
        toolTip.hideToolTip()
    }

    Item {
        id: activeView
        objectName: "activeView"

        state: "contactsView"
        states: [
            State { name: "contactsView" },
            State { name: "directoryView" },
            State { name: "roomsView" },
            State { name: "historyView" },
            State { name: "dialpadView" }
        ]
    }

    Item {
        id: ownPresenceArea
        objectName: "ownPresenceArea"

        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: rootWindow.ownPresenceExpanded ? 96 : 48
    }

    Loader {
        id: paneArea
        objectName: "paneArea"

        anchors { left: parent.left; right: parent.right; top: ownPresenceArea.bottom; bottom: parent.bottom }
        source: mainwindow.paneSource
    }

    // The scene's one tool tip; panes show theirs through it.
    Z.ToolTip {
        id: toolTip
        objectName: "toolTip"
    }
}
