import QtQuick 2.15
import Kalvos 1.0
import controls.ScrollBar 1.0

// The contact pane: the contact list (or the search results or the directory, whichever
// contactModel shows), a note while it is empty, and its scroll bar. The list's current row and
// selectionHandler's stay the same both ways.
Rectangle {
    id: container

    property alias listView: contactList

    color: zarnStyle.colors.whiteBackground

    Text {
        id: emptyNote
        objectName: "contactListNote"
        y: 2
        anchors.horizontalCenter: parent.horizontalCenter
        width: container.width - 20
        visible: !contactModel.hasItems && !rootWindow.searching && !rootWindow.hasGroups
                 && (typeof favoriteModel === "undefined" || !favoriteModel || favoriteModel.count === 0)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        font.family: zarnStyle.fontFamily
        color: zarnStyle.colors.blackText
        text: {
            if (rootWindow.xmppError)
                return qsTr("Contacts are not able to be shown due to a connection error. Please try again later.")
            if (!rootWindow.rosterReceived)
                return qsTr("Retrieving...")
            if (!rootWindow.showOfflineContacts)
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
        currentIndex: -1
        highlightFollowsCurrentItem: false
        cacheBuffer: (typeof favoriteModel !== "undefined" && favoriteModel ? favoriteModel.count : 0) * 50
        model: contactModel

        delegate: Loader {
            id: rowLoader
            // Group headers and contacts, as the model's itemType tells them apart. Loaded by URL
            // so that the row sees the delegate's model and index.
            readonly property bool isGroup: model.itemType === GroupsModel.TypeGroup
            source: isGroup ? "GroupDelegate.qml" : "ContactDelegate.qml"
            onLoaded: item.listView = contactList
            Connections {
                target: rowLoader.item
                function onSelected() { contactList.forceActiveFocus() }
            }
        }

        // Arrow keys move the list's current index; the handler then selects that row or steps on
        // to the next selectable one and answers with its own current index.
        onCurrentIndexChanged: {
            if (selectionHandler.currentIndex === currentIndex)
                return
            selectionHandler.currentIndex = currentIndex
            // At the ends the handler stays where it was; so does the list.
            if (selectionHandler.currentIndex !== currentIndex)
                currentIndex = selectionHandler.currentIndex
        }
        onMovementStarted: rootWindow.hideContactMouseOver()

        Connections {
            target: selectionHandler
            function onCurrentIndexChanged() {
                if (contactList.currentIndex !== selectionHandler.currentIndex)
                    contactList.currentIndex = selectionHandler.currentIndex
            }
        }

        // The key that was pressed here: the view can hand a Tab release over twice.
        property int pressedKey: 0
        Keys.onReleased: {
            const pressed = pressedKey
            pressedKey = 0
            if (event.key !== pressed)
                return
            if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                rootWindow.moveSelection(event.key === Qt.Key_Backtab)
                event.accepted = true
            } else if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
                rootWindow.triggerDeleteAction(event.key)
                event.accepted = true
            }
        }
        Keys.onPressed: {
            pressedKey = event.key
            if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
                event.accepted = true
            else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                rootWindow.triggerDefaultAction()
                event.accepted = true
            }
        }

        Component.onCompleted: forceActiveFocus()
    }

    ScrollBar {
        id: scrollBar
        anchors.top: contactList.top
        anchors.bottom: contactList.bottom
        anchors.right: parent.right
        flickableArea: contactList
    }
}
