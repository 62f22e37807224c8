import QtQuick 2.15
import Kalvos 1.0
import Zelvana 1.0 as Z
import controls.Button 1.0
import controls.CommunicationButtons 1.0
import components 1.0
import windows.MainWindow.Dialpad 1.0
import windows.MainWindow.ErrorInfo 1.0
import windows.MainWindow.History 1.0
import windows.MainWindow.LeftPane 1.0
import windows.MainWindow.Rooms 1.0
import windows.MainWindow.WebButton 1.0

// The frame of the main window. The window (rootWindow) answers the session's state; the central
// area, "activeView", shows one pane at a time by its state, and the left pane's buttons switch it.
// The own-presence panel is loaded into the slot at the top; the search strip and the contact list
// are the contact pane; the bottom bar holds the communication buttons of the main actions provider
// and the speaker volume; the provider's banner, when configured, sits below it.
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
        height: menuButton.visible ? menuButton.height + 4 : 0

        WindowMenuButton {
            id: menuButton
            objectName: "windowMenuButton"

            x: 4
            y: 2
            visible: rootWindow.frameIconMenuEnabled
            onClicked: rootWindow.requestFrameMenu(scenePos)
        }
    }

    // The failing services, across the top.
    ErrorInfo {
        id: errorInfo
        objectName: "errorInfo"

        anchors { left: parent.left; right: parent.right; top: menuStrip.bottom }
        model: errorInfoModel
        Behavior on height { NumberAnimation { duration: 300 } }
    }

    LeftPane {
        id: leftPane
        objectName: "leftPane"

        anchors { left: parent.left; top: errorInfo.bottom; bottom: bottomBar.top }
        width: 33
        mainWindow: rootWindow
        buttons: rootWindow.leftpaneButtonsModel
        sortedButtons: rootWindow.leftpaneButtonsSorted
        activeView: activeView.state
        badges: badgeHandler
        menus: menuHandler
        guests: guestHelper
        callSettings: rootWindow.callSettingsToolbarHelper
        // Shows and hides the own-presence panel.
        ownPresenceFlag: Component {
            OwnPresenceFlag {
                objectName: "ownPresenceFlagItem"
                visible: presenceHelper !== null && rootWindow.ownContact !== null
                mainWindow: rootWindow
                helper: qmlHelper
                currentContact: rootWindow.ownContact
                menus: menuHandler
                languageChangeProperty: rootWindow.languageChangeProperty
                onShowTooltip: text => toolTip.showToolTip(text)
                onHideTooltip: toolTip.hideToolTip()
            }
        }
        helper: qmlHelper
        onViewSelected: view => activeView.state = view
        onShowTooltip: text => toolTip.showToolTip(text)
        onHideTooltip: toolTip.hideToolTip()
    }

    Loader {
        id: ownPresenceArea
        objectName: "ownPresenceArea"

        anchors { left: leftPane.right; right: parent.right; top: errorInfo.bottom }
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

    // The dial pad's paste and the active list's Ctrl+V read the clipboard through it.
    QmlClipboardAdapter {
        id: clipboardAdapter
    }

    ActiveCommsContainer {
        id: activeComms
        objectName: "activeComms"

        anchors { left: leftPane.right; right: parent.right; top: ownPresenceArea.bottom }
        windowAreaHeight: bottomBar.y - y
        mainWindow: rootWindow
        activeList: activeModel
        activeSelection: activeSelectionHandler
        helper: qmlHelper
        menus: menuHandler
        contactSelection: selectionHandler
        dragDropHandler: activeCommsDragDropHandler
        focusing: focusHelper
        clipboard: clipboardAdapter
        onDialpadFocusWanted: dialpad.setViewFocused()
        onShowTooltip: toolTip.showToolTip(text)
        onHideTooltip: toolTip.hideToolTip()
    }

    Item {
        id: activeView
        objectName: "activeView"

        anchors { left: leftPane.right; right: parent.right; top: activeComms.bottom; bottom: executiveSelector.top }
        // The window says which pane shows; a pane chosen here is reported back to it.
        state: rootWindow.currentView
        states: [
            State { name: "contactsView" },
            State { name: "directoryView" },
            State { name: "roomsView" },
            State { name: "historyView" },
            State { name: "dialpadView" },
            State { name: "webButtonView" }
        ]
        function webButtonClicked() {
            if (webButtonLoader.item)
                webButtonLoader.item.webButtonClicked()
        }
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
            pictures: profilePictureHelper
            actions: actionsProvider
            helper: qmlHelper
            dragDropHandler: activeCommsDragDropHandler
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }

        // Below the pane's search strip; only with the session's rooms.
        Loader {
            id: roomsPane
            objectName: "roomsPane"

            anchors { fill: parent; topMargin: 34 }
            active: chatRoomsFilter !== null
            visible: activeView.state === "roomsView"
            sourceComponent: RoomsList {
                mainWindow: rootWindow
                rooms: chatRoomsFilter
                helper: qmlHelper
                menus: menuHandler
                guests: guestHelper
                focusItems: focusHelper
                online: rootWindow.xmppConnected && !rootWindow.offlineMode
                onShowTooltip: toolTip.showToolTip(text)
                onHideTooltip: toolTip.hideToolTip()
            }
        }

        // The web-link pane exists only while it is shown.
        Loader {
            id: webButtonLoader
            objectName: "webButtonLoader"

            anchors.fill: parent
            active: activeView.state === "webButtonView" && rootWindow.webButtonUiHelper !== null
            sourceComponent: WebButtonView {
                handler: rootWindow.webButtonHandler
                helper: rootWindow.webButtonUiHelper
                onShowTooltip: toolTip.showToolTip(text)
                onHideTooltip: toolTip.hideToolTip()
            }
        }

        Dialpad {
            id: dialpad
            objectName: "dialpad"

            anchors.fill: parent
            visible: activeView.state === "dialpadView"
            mainWindow: rootWindow
            helper: qmlHelper
            provider: actionsProvider
            menus: menuHandler
            clipboard: clipboardAdapter
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }

        HistoryContainer {
            id: historyContainer
            objectName: "historyContainer"

            anchors.fill: parent
            visible: activeView.state === "historyView"
            mainWindow: rootWindow
            timeline: timelineModel
            entries: proxyTimelineModel
            selection: timelineSelectionHandler
            helper: qmlHelper
            menus: menuHandler
            actions: actionsProvider
            voiceMailCount: mainwindow.voiceMailMessagesCount
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    ExecutiveSelector {
        id: executiveSelector
        objectName: "executiveSelector"

        anchors { left: leftPane.right; right: parent.right; bottom: bottomBar.top }
        executives: rootWindow.executivesModel
        viewState: activeView.state
        callContact: rootWindow.executiveCallContact
        window: rootWindow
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
            keyboardFocusable: true
            model: actionsProvider
            provider: rootWindow.actionsProvider
            helper: qmlHelper
            onShowTooltip: toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }

        VolumeSlider {
            id: volumeSlider
            objectName: "volumeSlider"

            anchors { right: optionsButton.left; rightMargin: 5; verticalCenter: parent.verticalCenter }
            visible: mediaVolumeHelper !== null
            volumeHelper: mediaVolumeHelper
            helper: qmlHelper
            onShowTooltip: text => toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }

        // The options menu: Test Call, the call and contact-list settings, Help, Sign Out and Exit.
        Button {
            id: optionsButton
            objectName: "optionsButton"

            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 35
            keyboardFocusable: true
            image_base: "qrc:/windows/options"
            helper: qmlHelper
            label.text: qmlHelper.checkResource(image_base + "_normal.png") ? "" : "\u2630"
            label.font.pixelSize: 16
            label.color: zarnStyle.colors.darkText
            // Pressed while its menu shows; the indicator marks it where the theme's colours do not.
            active: menuHandler !== null && menuHandler.optionsMenuVisible
            showActiveIndicator: true
            useHoverBackground: true
            activeColor: zarnStyle.colors.bottomBarActiveButtonBackground
            hoverColor: zarnStyle.colors.bottomBarHoverButtonBackground
            onClicked: {
                toolTip.hideToolTip()
                if (menuHandler)
                    menuHandler.showOptionsMenu()
            }
            onEntered: toolTip.showToolTip(qsTr("Options"))
            onExited: toolTip.hideToolTip()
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

    // Over everything while the search field has the keyboard and the mouse is elsewhere: a press
    // takes the focus from the field, so that typing no longer lands there, and still reaches what
    // lies under the mouse.
    MouseArea {
        id: focusTaker
        objectName: "focusTaker"

        anchors.fill: parent
        enabled: contactsPane.searchFocused && !contactsPane.searchContainsMouse
        onPressed: function(mouse) {
            mainwindow.forceActiveFocus()
            mouse.accepted = false
        }
    }

    // The scene's one tool tip.
    Z.ToolTip {
        id: toolTip
        objectName: "toolTip"
    }
}
