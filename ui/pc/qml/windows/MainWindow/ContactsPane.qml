import QtQuick 2.15
import Kalvos 1.0 as K

// The search strip and the contact list, as the main window's pane area shows them. viewState
// follows the pane area's state ("contactsView", "directoryView", "roomsView", ...): the search
// strip shows in the list panes, the contact list in the contact and directory panes.
Item {
    id: contactsPane

    property string viewState: "contactsView"
    property alias searchText: searchBar.searchText
    // The search field has the keyboard, and whether the mouse is over it.
    readonly property bool searchFocused: searchBar.activeFocus
    readonly property bool searchContainsMouse: searchBar.containsMouse
    readonly property bool searchVisible: viewState !== "dialpadView" && viewState !== "historyView"
                                          && viewState !== "webButtonView"
    // What the search strip and the list work with: the main window, the contact list's model and
    // selection. The rest are optional.
    required property QtObject mainWindow
    required property QtObject contacts
    required property QtObject contactSelection
    required property K.QmlHelper helper
    property QtObject activeSelection: null
    property QtObject favourites: null
    property QtObject menus: null
    property QtObject presenceTexts: null
    // Pictures on the rows, and the actions a double click on one takes.
    property QtObject pictures: null
    property QtObject actions: null
    // Takes drags of contact rows; without it they cannot be dragged.
    property QtObject dragDropHandler: null

    signal showTooltip(string text)
    signal hideTooltip()

    function clearSearchField() {
        searchBar.searchText = ""
    }

    Rectangle {
        id: searchStrip
        objectName: "searchStrip"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: contactsPane.searchVisible ? 34 : 0
        visible: contactsPane.searchVisible
        color: K.Style.colors.lightBackground

        SearchBar {
            id: searchBar
            objectName: "searchBar"
            anchors.left: parent.left
            anchors.leftMargin: 5
            anchors.right: addButton.left
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            height: 24
            viewState: contactsPane.viewState
            mainWindow: contactsPane.mainWindow
            contactSelection: contactsPane.contactSelection
            activeSelection: contactsPane.activeSelection
            menus: contactsPane.menus
        }

        Rectangle {
            id: addButton
            objectName: "addButton"
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 3
            visible: contactsPane.viewState === "contactsView" || contactsPane.viewState === "roomsView"
                     || contactsPane.viewState === "directoryView"
            readonly property bool active: contactsPane.menus !== null && contactsPane.menus.addMenuVisible
            color: active || addMouse.containsMouse ? K.Style.colors.lightActiveBackground : "transparent"

            Text {
                anchors.centerIn: parent
                text: "+"
                font.pixelSize: 18
                font.family: K.Style.fontFamily
                color: K.Style.colors.darkText
            }
            MouseArea {
                id: addMouse
                anchors.fill: parent
                hoverEnabled: true
                onEntered: contactsPane.showTooltip(qsTr("Add"))
                onExited: contactsPane.hideTooltip()
                onClicked: {
                    contactsPane.hideTooltip()
                    if (contactsPane.menus)
                        contactsPane.menus.showAddMenu()
                }
            }
        }
    }

    ContactListContainer {
        id: contactList
        objectName: "contactListContainer"
        anchors { left: parent.left; right: parent.right; top: searchStrip.bottom; bottom: parent.bottom }
        visible: contactsPane.viewState === "contactsView" || contactsPane.viewState === "directoryView"
        mainWindow: contactsPane.mainWindow
        contacts: contactsPane.contacts
        contactSelection: contactsPane.contactSelection
        favourites: contactsPane.favourites
        menus: contactsPane.menus
        presenceTexts: contactsPane.presenceTexts
        pictures: contactsPane.pictures
        actions: contactsPane.actions
        helper: contactsPane.helper
        activeSelection: contactsPane.activeSelection
        dragDropHandler: contactsPane.dragDropHandler
    }
}
