import QtQuick 2.15
import QtQuick.Window 2.15
import Kalvos 1.0 as K

// The call-settings dialog: the tab list on the left, the page of the selected tab on the right.
// The window ("dialog") decides which tabs exist ("menuHeaders") and tells which one to show; the
// pages read and change the services through the controllers the window publishes.
Rectangle {
    id: root

    // The controllers, null where the session has none.
    readonly property var ssController: typeof ss_ctrl2 === "undefined" ? null : ss_ctrl2
    readonly property var anywhereController: typeof kx_controller === "undefined" ? null : kx_controller
    readonly property var ringController: typeof sim_ring_controller === "undefined" ? null : sim_ring_controller
    readonly property var pageNames: ["halcyraAnywhere", "remoteOffice", "callForwarding", "doNotDisturb",
        "hideNumber", "simultaneousRingPersonal"]
    property bool uiUnblocked: false
    property bool authenticationFailed: false

    signal closeClicked
    signal addLocation(string number)
    signal saveLocation(int index, bool isNew)
    signal fetchLocationDetails(int index)
    signal saveLocations

    // Shows the page of a tab type and selects its row of the tab list.
    function showTab(tabType, row) {
        const name = pageNames[tabType]
        if (name === undefined)
            return
        tabList.currentIndex = row
        state = name
        const page = pageOf(tabType)
        // The service pages fetch or refresh what they show.
        if (tabType >= 1 && tabType <= 4)
            page.activate()
    }

    function pageOf(tabType) {
        return [anywherePage, remoteOfficePage, forwardingPage, doNotDisturbPage, hideNumberPage,
                simultaneousRingPage][tabType]
    }

    // After the tabs were built anew: the page shown stays when its tab is still there, else the
    // first tab's page is shown.
    function followTabs() {
        const row = menuHeaders.rowOfType(pageNames.indexOf(state))
        if (row >= 0)
            tabList.currentIndex = row
        else if (tabList.count > 0)
            showTab(menuHeaders.data(menuHeaders.index(0, 0), 258), 0)
    }

    // Escape over the message box: the box goes, the dialog stays.
    function dismissMessage() {
        if (!errorBox.shown)
            return false
        errorBox.close()
        return true
    }

    function showErrorMessage(message) {
        if (errorBox.shown)
            return
        console.log("Call settings error: " + message)
        // The window words this error with the platform's text, in that text's own context.
        if (message === qsTranslate("Utils::StringHelper", "Authentication failed"))
            authenticationFailed = true
        errorBox.message = message
        errorBox.open()
    }

    width: 625
    height: 450
    color: K.Style.colors.lightBackground
    states: [
        State {
            name: "halcyraAnywhere"
            PropertyChanges {
                target: anywherePage
                opacity: 1
            }
        },
        State {
            name: "remoteOffice"
            PropertyChanges {
                target: remoteOfficePage
                opacity: 1
            }
        },
        State {
            name: "callForwarding"
            PropertyChanges {
                target: forwardingPage
                opacity: 1
            }
        },
        State {
            name: "doNotDisturb"
            PropertyChanges {
                target: doNotDisturbPage
                opacity: 1
            }
        },
        State {
            name: "hideNumber"
            PropertyChanges {
                target: hideNumberPage
                opacity: 1
            }
        },
        State {
            name: "simultaneousRingPersonal"
            PropertyChanges {
                target: simultaneousRingPage
                opacity: 1
            }
        }
    ]
    transitions: Transition {
        NumberAnimation {
            property: "opacity"
            duration: 500
        }
    }

    Connections {
        target: dialog

        function onUnblockUi() {
            root.uiUnblocked = true
        }

        function onShowErrorMessage(message) {
            root.showErrorMessage(message)
        }

        function onErrorMessageRetold(message) {
            if (errorBox.shown)
                errorBox.message = message
        }

        function onChangeTab(tab, tabIndex) {
            root.showTab(tab, tabIndex)
        }

        // The window keeps Tab to itself: the keyboard focus moves on inside the dialog.
        function onSwitchTab() {
            const current = root.Window.activeFocusItem
            const next = current ? current.nextItemInFocusChain(true) : null
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    // The top strip moves the window.
    MouseArea {
        objectName: "dragArea"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 30

        property point pressedAt

        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (pressed)
                rootWindow.moveBy(mouse.x - pressedAt.x, mouse.y - pressedAt.y)
        }
    }

    Rectangle {
        id: tabPane

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.topMargin: 30
        width: 200
        color: K.Style.colors.leftBarBackground

        ListView {
            id: tabList

            objectName: "tabList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: -1
            model: menuHeaders
            delegate: MenuItem {
                objectName: "tab_" + index
                width: tabList.width
                tabTitle: model.tabTitle
                selected: ListView.isCurrentItem
                onClicked: root.showTab(model.tabType, index)
            }
            // Rows come and go together when the tabs are built anew.
            onCountChanged: Qt.callLater(root.followTabs)
        }

        Rectangle {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: 1
            color: K.Style.colors.mediumDivider
        }
    }

    Item {
        id: pageArea

        objectName: "pageArea"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: tabPane.right
        anchors.right: parent.right
        anchors.topMargin: 30
        clip: true

        HalcyraAnywhere {
            id: anywherePage

            objectName: "halcyraAnywherePage"
            anchors.fill: parent
            opacity: 0
            visible: opacity > 0
            ssController: root.ssController
            anywhereController: root.anywhereController
            ringController: root.ringController
            settingsWindow: dialog
            languageWindow: rootWindow
            helper: qmlHelper
            onAddLocation: root.addLocation(number)
            onSaveLocation: root.saveLocation(index, isNew)
            onFetchLocationDetails: root.fetchLocationDetails(index)
        }

        RemoteOffice {
            id: remoteOfficePage

            objectName: "remoteOfficePage"
            anchors.fill: parent
            opacity: 0
            visible: opacity > 0
            ssController: root.ssController
            anywhereController: root.anywhereController
            ringController: root.ringController
            settingsWindow: dialog
            languageWindow: rootWindow
            helper: qmlHelper
        }

        Forwarding {
            id: forwardingPage

            objectName: "callForwardingPage"
            anchors.fill: parent
            opacity: 0
            visible: opacity > 0
            ssController: root.ssController
            anywhereController: root.anywhereController
            ringController: root.ringController
            settingsWindow: dialog
            languageWindow: rootWindow
            helper: qmlHelper
        }

        ServicePageSimple {
            id: doNotDisturbPage

            objectName: "doNotDisturbPage"
            anchors.fill: parent
            opacity: 0
            visible: opacity > 0
            ssController: root.ssController
            anywhereController: root.anywhereController
            ringController: root.ringController
            settingsWindow: dialog
            languageWindow: rootWindow
            helper: qmlHelper
            serviceName: "Do Not Disturb"
            checkText: qsTr("Enabled") + rootWindow.languageChangeProperty
        }

        ServicePageSimple {
            id: hideNumberPage

            objectName: "hideNumberPage"
            anchors.fill: parent
            opacity: 0
            visible: opacity > 0
            ssController: root.ssController
            anywhereController: root.anywhereController
            ringController: root.ringController
            settingsWindow: dialog
            languageWindow: rootWindow
            helper: qmlHelper
            serviceName: "Calling Line ID Delivery Blocking"
            checkText: qsTr("Enable to hide number") + rootWindow.languageChangeProperty
        }

        SimultaneousRingService {
            id: simultaneousRingPage

            objectName: "simultaneousRingPersonalPage"
            anchors.fill: parent
            opacity: 0
            visible: opacity > 0
            ssController: root.ssController
            anywhereController: root.anywhereController
            ringController: root.ringController
            settingsWindow: dialog
            languageWindow: rootWindow
            helper: qmlHelper
            onSaveLocations: root.saveLocations()
        }
    }

    // Blocks the dialog until the window has wired it, and while a message is shown.
    ShadowingActivity {
        objectName: "blockingOverlay"
        anchors.fill: parent
        visible: !root.uiUnblocked || errorBox.shown
        wheelVisible: !root.uiUnblocked && !root.authenticationFailed
    }

    Popup2Buttons {
        languageWindow: rootWindow
        id: errorBox

        objectName: "errorBox"
        anchors.fill: parent
        title: qsTr("Server Error") + rootWindow.languageChangeProperty
        okText: qsTr("Ok") + rootWindow.languageChangeProperty
        cancelVisible: false
        onShownChanged: dialog.onErrorBoxShownChanged(shown)
        onAccepted: {
            if (root.authenticationFailed)
                root.closeClicked()
        }
    }
}
