import QtQuick 2.15
import Kalvos 1.0 as K

// The own presence icon of the left pane: a left click shows or hides the own-presence panel, a
// right click opens the own-contact menu.
Item {
    id: flag

    required property QtObject mainWindow
    required property K.QmlHelper helper
    property QtObject currentContact: null
    property QtObject menus: null
    property string languageChangeProperty: ""
    readonly property var ownPresence: currentContact ? currentContact.presence : null
    readonly property bool reachable: mainWindow.xmppConnected || mainWindow.offlineMode

    signal showTooltip(string text)
    signal hideTooltip()

    width: icon.width
    height: visible ? icon.height + 1 : 0

    Image {
        id: icon
        objectName: "ownPresenceIcon"
        source: flag.ownPresence ? flag.helper.getPresenceIcon(flag.ownPresence.internalPresence, true, true) : ""
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onEntered: flag.showTooltip((flag.reachable ? qsTr("My Presence Info")
                                                    : qsTr("Presence disabled due to connectivity issues"))
                                    + flag.languageChangeProperty)
        onExited: flag.hideTooltip()
        onClicked: function(mouse) {
            flag.hideTooltip()
            if (mouse.button === Qt.RightButton) {
                if (flag.menus)
                    flag.menus.showOwnContactMenu(flag.reachable)
            } else {
                flag.mainWindow.ownPresenceExpanded = !flag.mainWindow.ownPresenceExpanded
            }
        }
    }
}
