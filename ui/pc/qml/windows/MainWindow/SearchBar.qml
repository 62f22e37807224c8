import QtQuick 2.15
import Kalvos 1.0 as K
import controls.EditBox 1.0
import controls.Indicators 1.0
import components 1.0

// The search field over the contact list: every edit reaches the main window, which filters the
// lists with the text as typed; Enter runs the default action on the one match shown, else on the
// selection or the typed address.
FocusScope {
    id: searchBar

    property alias searchText: input.text
    property alias containsMouse: hover.containsMouse
    // The state of the main window's pane area ("contactsView", "roomsView", ...).
    property string viewState: "contactsView"
    // The main window: it takes the text, the default action and the selection steps.
    required property QtObject mainWindow
    // The selections a focused field clears, and the menus; each may be missing.
    property QtObject contactSelection: null
    property QtObject activeSelection: null
    property QtObject menus: null
    readonly property var actionsHandler: menus ? menus.textfieldActionsHandler : null

    signal showTooltip(string text)
    signal hideTooltip()

    function clearSelections() {
        if (contactSelection)
            contactSelection.clearSelection()
        if (activeSelection)
            activeSelection.clearSelection()
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 7
        color: K.Style.colors.whiteBackground
        border.color: K.Style.colors.mediumDivider
        border.width: 1
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.RightButton
        onClicked: {
            var cursor = input.cursorPosition
            var start = input.selectionStart
            var end = input.selectionEnd
            searchBar.clearSelections()
            if (searchBar.menus)
                searchBar.menus.openSearchFieldMenu()
            input.cursorPosition = cursor
            input.select(start, end)
        }
    }

    BackgroundTextInput {
        id: input
        objectName: "searchInput"
        hostWindow: searchBar.mainWindow
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: closeButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        activeFocusOnTab: true
        clip: true
        maximumLength: 50
        KeyStep { id: keyStep }
        font.pixelSize: 12
        emptyTextFontSize: 12
        color: K.Style.colors.inputFieldText
        emptyText: searchBar.viewState === "roomsView" ? qsTr("Search Rooms") : qsTr("Search and Dial")

        onActiveFocusChanged: {
            if (activeFocus)
                searchBar.clearSelections()
        }
        onSelectedTextChanged: {
            if (searchBar.actionsHandler)
                searchBar.actionsHandler.selectedText = selectedText
        }
        onTextChanged: searchBar.mainWindow.searchTextChanged(text)

        Keys.onPressed: {
            if (event.key === Qt.Key_Escape) {
                text = ""
                event.accepted = true
            } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                       && searchBar.viewState !== "roomsView") {
                searchBar.mainWindow.triggerSearchFieldAction()
                event.accepted = true
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab
                       || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                // Stepping happens on release; keep the focus here meanwhile.
                keyStep.press(event)
                event.accepted = true
            }
        }
        Keys.onReleased: {
            const pressed = keyStep.release(event).key
            if (pressed === 0)
                return
            searchBar.mainWindow.moveSelection(pressed === Qt.Key_Backtab || pressed === Qt.Key_Up)
            event.accepted = true
        }
    }

    FocusFrame {
        target: input
    }

    // The field's own edit menu entries act here while the field has the focus.
    Connections {
        target: searchBar.actionsHandler
        enabled: input.activeFocus
        function onCopy() { input.copy() }
        function onCut() { input.cut() }
        function onPaste() { input.paste() }
        function onSelectAll() { input.selectAll() }
    }

    Text {
        id: closeButton
        objectName: "searchClear"
        anchors.right: parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        text: "\u2715"
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.mediumText
        opacity: input.text.length > 0 ? 1.0 : 0.3

        MouseArea {
            anchors.fill: parent
            anchors.margins: -3
            enabled: input.text.length > 0
            onClicked: input.text = ""
        }
    }
}
