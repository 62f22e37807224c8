import QtQuick 2.15
import controls.Badge 1.0

// The history view's button with the count of what is new (history and voice messages); its right
// click opens the history menu.
ViewButton {
    id: historyButton

    readonly property int badgeCount: pane && pane.badges ? pane.badges.badgeCount : 0

    acceptRightClick: true
    onRightClicked: {
        if (pane.menus)
            pane.menus.showHistoryMenu()
    }

    Badge {
        objectName: "historyBadge"

        anchors { left: parent.left; top: parent.top; leftMargin: 4; topMargin: 3 }
        useExtendedMargin: true
        badgeText: historyButton.badgeCount > 9 ? "9+" : String(historyButton.badgeCount)
        visible: historyButton.badgeCount > 0
    }
}
