import QtQuick 2.15
import Zelvana 1.0 as Z

// The frame of the main window. The window (rootWindow) answers the session's state; the central
// area, "activeView", shows one pane at a time by its state. The own-presence panel and the panes
// are loaded into the two slots below.
Rectangle {
    id: mainwindow

    // Set by the window from the message-waiting source.
    property int voiceMailMessagesCount: 0
    // What the slots show; empty until those parts exist.
    property url ownPresenceSource: ""
    property url paneSource: ""

    implicitWidth: 300
    implicitHeight: 600
    color: zarnStyle && zarnStyle.colors["lightBackground"] !== undefined ? zarnStyle.colors["lightBackground"]
                                                                            : "white"

    // The window was resized: the tool tip would stay behind at the old place.
    function windowResized() {
        toolTip.hideToolTip()
    }

    Loader {
        id: ownPresenceArea
        objectName: "ownPresenceArea"

        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: item ? item.implicitHeight : 0
        source: mainwindow.ownPresenceSource
    }

    Item {
        id: activeView
        objectName: "activeView"

        anchors { left: parent.left; right: parent.right; top: ownPresenceArea.bottom; bottom: parent.bottom }
        state: "contactsView"
        states: [
            State { name: "contactsView" },
            State { name: "directoryView" },
            State { name: "roomsView" },
            State { name: "historyView" },
            State { name: "dialpadView" }
        ]

        Loader {
            id: paneArea
            objectName: "paneArea"

            anchors.fill: parent
            source: mainwindow.paneSource
        }
    }

    // The scene's one tool tip.
    Z.ToolTip {
        id: toolTip
        objectName: "toolTip"
    }
}
