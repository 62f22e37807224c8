import QtQuick 2.15
import Kalvos 1.0 as K

// The bar of view buttons down the main window's left side, in the configuration's order, with the
// own-presence flag above them and the call-settings button at the bottom. A button picked here is
// remembered (the buttons model's lastActiveView) and asked of the scene through viewSelected.
Item {
    id: leftPane

    // The main window, its left-pane buttons (model and sorted rows) and the pane area's state.
    required property QtObject mainWindow
    property QtObject buttons: null
    property QtObject sortedButtons: null
    property string activeView: ""
    // What the buttons show and open; each may be missing.
    property QtObject badges: null
    property QtObject menus: null
    property QtObject guests: null
    property QtObject callSettings: null
    property K.QmlHelper helper: null
    // The own-presence flag above the buttons; none leaves its place empty.
    property Component ownPresenceFlag: null
    property int buttonsAreaTopMargin: 0

    signal showTooltip(string text)
    signal hideTooltip
    signal viewSelected(string view)
    // The web button was clicked: the web view is told.
    signal webButtonClicked

    // The scene's view names by button type.
    function viewName(type) {
        switch (type) {
        case 0: return "contactsView"
        case 1: return "roomsView"
        case 2: return "historyView"
        case 3: return "dialpadView"
        case 4: return "directoryView"
        case 5: return "webButtonView"
        }
        return ""
    }

    function selectView(type) {
        if (buttons)
            buttons.lastActiveView = type
        viewSelected(viewName(type))
    }

    function buttonFile(type) {
        switch (type) {
        case 0: return "ContactsButton.qml"
        case 1: return "RoomsButton.qml"
        case 2: return "HistoryViewButton.qml"
        case 5: return "WebButton.qml"
        }
        return "ViewButton.qml"
    }

    clip: true

    Rectangle {
        id: barBackground
        anchors { fill: parent; topMargin: leftPane.buttonsAreaTopMargin; rightMargin: 1 }
        color: K.Style.colors.leftBarBackground
    }

    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: K.Style.colors.mediumDivider
    }

    Loader {
        id: ownPresenceFlag
        objectName: "ownPresenceFlag"

        anchors { top: barBackground.top; topMargin: item ? 3 : 0; horizontalCenter: barBackground.horizontalCenter }
        sourceComponent: leftPane.ownPresenceFlag
    }

    Column {
        objectName: "leftPaneButtons"

        anchors { top: ownPresenceFlag.bottom; topMargin: 3; left: parent.left }
        spacing: 3

        Repeater {
            model: leftPane.sortedButtons

            Loader {
                id: slot

                required property int buttonType
                required property string display

                objectName: "leftPaneButton_" + buttonType
                // Given before the button completes: the web button decides then where to start.
                Component.onCompleted: setSource(leftPane.buttonFile(buttonType),
                                                 {"pane": leftPane, "buttonType": buttonType, "imageBase": display})
            }
        }
    }

    CallSettingsButton {
        id: callSettingsButton
        objectName: "callSettingsButton"

        anchors { bottom: parent.bottom; bottomMargin: 3; horizontalCenter: barBackground.horizontalCenter }
        width: 33
        height: 33
        toolbar: leftPane.callSettings
        helper: leftPane.helper
        onShowTooltip: text => leftPane.showTooltip(text)
        onHideTooltip: leftPane.hideTooltip()
    }
}
