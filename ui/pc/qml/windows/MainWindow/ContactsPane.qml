import QtQuick 2.15

// The search strip and the contact list, as the main window's pane area shows them. viewState
// follows the pane area's state ("contactsView", "directoryView", "roomsView", ...): the search
// strip shows in the list panes, the contact list in the contact and directory panes.
Item {
    id: contactsPane

    property string viewState: "contactsView"
    property alias searchText: searchBar.searchText
    readonly property bool searchVisible: viewState !== "dialpadView" && viewState !== "historyView"
                                          && viewState !== "webButtonView"
    readonly property bool hasMenuHandler: typeof menuHandler !== "undefined" && menuHandler !== null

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
        color: zarnStyle.colors.lightBackground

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
            readonly property bool active: contactsPane.hasMenuHandler && menuHandler.addMenuVisible
            color: active || addMouse.containsMouse ? zarnStyle.colors.lightActiveBackground : "transparent"

            Text {
                anchors.centerIn: parent
                text: "+"
                font.pixelSize: 18
                font.family: zarnStyle.fontFamily
                color: zarnStyle.colors.darkText
            }
            MouseArea {
                id: addMouse
                anchors.fill: parent
                hoverEnabled: true
                onEntered: contactsPane.showTooltip(qsTr("Add"))
                onExited: contactsPane.hideTooltip()
                onClicked: {
                    contactsPane.hideTooltip()
                    if (contactsPane.hasMenuHandler)
                        menuHandler.showAddMenu()
                }
            }
        }
    }

    ContactListContainer {
        id: contactList
        objectName: "contactListContainer"
        anchors { left: parent.left; right: parent.right; top: searchStrip.bottom; bottom: parent.bottom }
        visible: contactsPane.viewState === "contactsView" || contactsPane.viewState === "directoryView"
    }
}
