import QtQuick 2.15

// The contacts view's button; its right click opens the contacts menu.
ViewButton {
    id: contactsButton

    acceptRightClick: true
    onRightClicked: {
        if (pane.menus)
            pane.menus.showContactsMenu()
    }
}
