import QtQuick 2.15
import Kalvos 1.0
import Kalvos 1.0 as K
import controls.ScrollBar 1.0
import controls.Indicators 1.0
import components 1.0

// The contact pane: the contact list (or the search results or the directory, whichever
// contacts shows), a note while it is empty, and its scroll bar. The list's current row and
// contactSelection's stay the same both ways. Tab steps through the rows and, past the last one (or
// with Ctrl at once), goes on to the window's next control.
Rectangle {
    id: container

    property alias listView: contactList
    // The main window: the list's state texts, the default and delete actions, the hover card.
    required property QtObject mainWindow
    required property QtObject contacts
    required property QtObject contactSelection
    required property K.QmlHelper helper
    // Optional: the window may have none to hand over.
    property QtObject favourites: null
    property QtObject menus: null
    property QtObject presenceTexts: null
    // Pictures on the rows, and the actions a double click on one takes.
    property QtObject pictures: null
    property QtObject actions: null
    // Rows can be dragged with both.
    property QtObject activeSelection: null
    property QtObject dragDropHandler: null

    color: K.Style.colors.whiteBackground

    Text {
        id: emptyNote
        objectName: "contactListNote"
        y: 2
        anchors.horizontalCenter: parent.horizontalCenter
        width: container.width - 20
        visible: !container.contacts.hasItems && !container.mainWindow.searching && !container.mainWindow.hasGroups
                 && (!container.favourites || container.favourites.count === 0)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.blackText
        text: {
            if (container.mainWindow.xmppError)
                return qsTr("Contacts are not able to be shown due to a connection error. Please try again later.")
            if (!container.mainWindow.rosterReceived)
                return qsTr("Retrieving...")
            if (!container.mainWindow.showOfflineContacts)
                return qsTr("None of your contacts are online. Check \"Show Offline Contacts\" in the contact menu to see all of your contacts.")
            return qsTr("Your contacts list is empty. To add contacts, search or add from the menu.")
        }
    }

    ListView {
        id: contactList
        objectName: "contactList"
        anchors.top: emptyNote.visible ? emptyNote.bottom : parent.top
        anchors.topMargin: emptyNote.visible ? 6 : 0
        anchors.left: parent.left
        anchors.right: scrollBar.visible ? scrollBar.left : parent.right
        anchors.bottom: parent.bottom
        clip: true
        visible: count > 0
        focus: true
        activeFocusOnTab: visible
        currentIndex: -1
        highlightFollowsCurrentItem: false
        cacheBuffer: (container.favourites ? container.favourites.count : 0) * 50
        model: container.contacts

        delegate: Loader {
            id: rowLoader
            // Group headers and contacts, as the model's itemType tells them apart. The rows are
            // made here, in the delegate, so that they see its model and index.
            readonly property bool isGroup: model.itemType === GroupsModel.TypeGroup
            sourceComponent: isGroup ? groupRow : contactRow
            // The view reads this on the delegate it made, the loader: a row that goes while the
            // list moves stays until it stops.
            ListView.delayRemove: contactList.moving

            Component {
                id: groupRow
                GroupDelegate {
                    listView: contactList
                    mainWindow: container.mainWindow
                    favourites: container.favourites
                    menus: container.menus
                    helper: container.helper
                }
            }
            Component {
                id: contactRow
                ContactDelegate {
                    listView: contactList
                    mainWindow: container.mainWindow
                    contactSelection: container.contactSelection
                    menus: container.menus
                    presenceTexts: container.presenceTexts
                    pictures: container.pictures
                    actions: container.actions
                    helper: container.helper
                    activeSelection: container.activeSelection
                    dragDropHandler: container.dragDropHandler
                }
            }
            Connections {
                target: rowLoader.item
                function onSelected() { contactList.forceActiveFocus() }
            }
        }

        // Arrow keys move the list's current index; the handler then selects that row or steps on
        // to the next selectable one and answers with its own current index.
        onCurrentIndexChanged: {
            const selection = container.contactSelection
            if (selection.currentIndex === currentIndex)
                return
            selection.currentIndex = currentIndex
            // At the ends the handler stays where it was; so does the list.
            if (selection.currentIndex !== currentIndex)
                currentIndex = selection.currentIndex
        }
        onMovementStarted: container.mainWindow.hideContactMouseOver()

        Connections {
            target: container.contactSelection
            function onCurrentIndexChanged() {
                if (contactList.currentIndex !== container.contactSelection.currentIndex)
                    contactList.currentIndex = container.contactSelection.currentIndex
            }
        }

        // The Menu key and Shift+F10 open the current row's menu.
        K.MenuKeys.onRequested: {
            const row = contactList.currentItem !== null ? contactList.currentItem.item : null
            if (row)
                row.openContextMenu(Qt.NoModifier)
        }

        KeyStep { id: keyStep }
        Keys.onReleased: {
            const pressed = keyStep.release(event)
            if (keyStep.isTab(pressed.key)) {
                // Row by row; past the last row (or at once with Ctrl) on to the next control.
                const back = pressed.key === Qt.Key_Backtab
                if ((pressed.modifiers & Qt.ControlModifier) || !container.mainWindow.moveSelection(back))
                    keyStep.leave(contactList, !back)
                event.accepted = true
            } else if (pressed.key === Qt.Key_Delete || pressed.key === Qt.Key_Backspace) {
                container.mainWindow.triggerDeleteAction(pressed.key)
                event.accepted = true
            }
        }
        Keys.onPressed: {
            keyStep.press(event)
            if (keyStep.isTab(event.key))
                event.accepted = true
            else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                container.mainWindow.triggerDefaultAction()
                event.accepted = true
            }
        }

        Component.onCompleted: forceActiveFocus()
    }

    FocusFrame {
        target: contactList
    }

    ScrollBar {
        id: scrollBar
        anchors.top: contactList.top
        anchors.bottom: contactList.bottom
        anchors.right: parent.right
        flickableArea: contactList
    }
}
