import QtQuick 2.15
import Kalvos 1.0
import Zelvana 1.0 as Z
import controls.Button 1.0
import controls.CommunicationButtons 1.0

// The frame of the main window. The window (rootWindow) answers the session's state; the central
// area, "activeView", shows one pane at a time by its state. The own-presence panel is loaded into
// the slot at the top; the search strip and the contact list are the contact pane; the bottom bar
// holds the communication buttons of the main actions provider and the call-settings button; the
// provider's banner, when configured, sits below it.
Rectangle {
    id: mainwindow

    // Set by the window from the message-waiting source.
    property int voiceMailMessagesCount: 0

    implicitWidth: 300
    implicitHeight: 600
    color: zarnStyle.colors.whiteBackground

    function clearSearchField() {
        contactsPane.clearSearchField()
    }
    // The window was resized: the tool tip would stay behind at the old place.
    function windowResized() {
        toolTip.hideToolTip()
    }

    // A strip of its own, so that the button covers none of the panes.
    Item {
        id: menuStrip
        objectName: "menuStrip"

        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Math.max(menuButton.visible ? menuButton.height + 4 : 0, ownPresenceFlag.height)

        WindowMenuButton {
            id: menuButton
            objectName: "windowMenuButton"

            x: 4
            y: 2
            visible: rootWindow.frameIconMenuEnabled
            onClicked: rootWindow.requestFrameMenu(scenePos)
        }

        // Until the left pane holds it: shows and hides the own-presence panel.
        OwnPresenceFlag {
            id: ownPresenceFlag
            objectName: "ownPresenceFlag"

            anchors.right: parent.right
            visible: presenceHelper !== null && rootWindow.ownContact !== null
            mainWindow: rootWindow
            helper: qmlHelper
            currentContact: rootWindow.ownContact
            menus: menuHandler
            languageChangeProperty: rootWindow.languageChangeProperty
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    Loader {
        id: ownPresenceArea
        objectName: "ownPresenceArea"

        anchors { left: parent.left; right: parent.right; top: menuStrip.bottom }
        height: item ? item.implicitHeight : 0
        active: presenceHelper !== null && rootWindow.ownContact !== null
        sourceComponent: PresenceInfo {
            mainWindow: rootWindow
            helper: qmlHelper
            currentContact: rootWindow.ownContact
            presenceTexts: presenceHelper
            menus: menuHandler
            languageChangeProperty: rootWindow.languageChangeProperty
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    Item {
        id: activeView
        objectName: "activeView"

        anchors { left: parent.left; right: parent.right; top: ownPresenceArea.bottom; bottom: bottomBar.top }
        // The window says which pane shows; a pane chosen here is reported back to it.
        state: rootWindow.currentView
        states: [
            State { name: "contactsView" },
            State { name: "directoryView" },
            State { name: "roomsView" },
            State { name: "historyView" },
            State { name: "dialpadView" }
        ]
        // Something set the state directly, which ends the binding: follow the window all the same.
        Connections {
            target: rootWindow
            function onCurrentViewChanged() { activeView.state = rootWindow.currentView }
        }
        onStateChanged: {
            console.log("State changed: " + state)
            rootWindow.activeViewChanged(state)
            if (state === "historyView" && rootWindow.timelinefilterflag === TimelineFilter.Call)
                rootWindow.fetchCallLogs()
            else if (state === "roomsView" && chatRoomsFilter)
                chatRoomsFilter.clearAndFetchRooms()
        }

        ContactsPane {
            id: contactsPane
            objectName: "contactsPane"

            anchors.fill: parent
            viewState: activeView.state
            mainWindow: rootWindow
            contacts: contactModel
            contactSelection: selectionHandler
            activeSelection: activeSelectionHandler
            favourites: favoriteModel
            menus: menuHandler
            presenceTexts: presenceHelper
            helper: qmlHelper
            dragDropHandler: activeCommsDragDropHandler
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    Rectangle {
        id: bottomBar
        objectName: "bottomBar"

        anchors { left: parent.left; right: parent.right; bottom: banner.top }
        height: 35
        color: zarnStyle.colors.bottomBarBackground

        CommunicationButtons {
            id: communicationButtons
            objectName: "communicationButtons"

            anchors { left: parent.left; top: parent.top }
            visible: activeView.state !== "dialpadView"
            model: actionsProvider
            provider: rootWindow.actionsProvider
            helper: qmlHelper
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }

        // At the right end of the bottom bar.
        CallSettingsButton {
            id: callSettingsButton
            objectName: "callSettingsButton"

            anchors { right: parent.right; top: parent.top }
            toolbar: rootWindow.callSettingsToolbarHelper
            helper: qmlHelper
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    Banner {
        id: banner
        objectName: "banner"

        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        bannerEnabled: rootWindow.configXml !== null && rootWindow.configXml.bannerEnabled
        bannerUrl: rootWindow.configXml ? rootWindow.configXml.bannerUrl : ""
        bannerHeight: rootWindow.configXml ? rootWindow.configXml.bannerHeight : 0
    }

    // The scene's one tool tip.
    Z.ToolTip {
        id: toolTip
        objectName: "toolTip"
    }
}
