import QtQuick 2.15
import Kalvos 1.0 as K

// A group header in the contact list: opens and closes the group; while a search is typed, says
// whether the group is still searching or found nothing.
Item {
    id: groupDelegate

    readonly property var group: model.group
    readonly property bool isFavourites: group ? group.id === 16777204 : false
    readonly property int contactCount: group ? group.contactCount : 0
    readonly property bool searchTyped: mainWindow.searching
    readonly property bool hidden: isFavourites && contactCount === 0 && (!favourites || favourites.count === 0)
    property ListView listView: null
    // The main window tells whether a search is typed.
    required property QtObject mainWindow
    required property K.QmlHelper helper
    // Optional: the window may have none to hand over.
    property QtObject favourites: null
    property QtObject menus: null

    signal selected()

    // The group's menu, as a right click opens it.
    function openContextMenu(modifiers) {
        if (group && groupDelegate.menus)
            groupDelegate.menus.popupGroupMenu(group)
    }

    width: listView ? listView.width : 200
    height: hidden ? 0 : bar.height + (noMatches.visible ? noMatches.height : 0)
    visible: !hidden

    Rectangle {
        id: bar
        objectName: "groupBar"
        width: parent.width
        height: 21
        color: K.Style.colors.mediumBackground

        Rectangle { width: parent.width; height: 1; anchors.top: parent.top; color: K.Style.colors.darkDivider }
        Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: K.Style.colors.darkDivider }

        Text {
            id: arrow
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: group && group.open ? "\u25BC" : "\u25BA"
            font.pixelSize: 9
            color: K.Style.colors.darkText
        }
        Text {
            id: title
            objectName: "groupTitle"
            anchors.left: arrow.right
            anchors.leftMargin: 5
            anchors.right: star.left
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            // The list's own groups are named in the user's language, and follow a change of it.
            text: qsTr("%1 (%2)").arg(group ? groupDelegate.helper.getGroupName(group) + groupDelegate.mainWindow.languageChangeProperty : "")
                  .arg(groupDelegate.contactCount)
            font.pixelSize: 11
            font.family: K.Style.fontFamily
            color: K.Style.colors.darkText
            style: Text.Raised
            styleColor: K.Style.colors.darkTextShadow
            elide: Text.ElideRight
        }
        Text {
            id: star
            anchors.right: busy.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: groupDelegate.isFavourites
            text: visible ? "\u2605" : ""
            font.pixelSize: 11
            color: K.Style.colors.darkText
        }
        Text {
            id: busy
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2026"
            font.pixelSize: 11
            color: K.Style.colors.darkText
            opacity: group && group.searching ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 250 } }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: {
                if (!group)
                    return
                if (mouse.button === Qt.RightButton) {
                    groupDelegate.openContextMenu(mouse.modifiers)
                } else {
                    group.open = !group.open
                }
            }
        }
    }

    Text {
        id: noMatches
        objectName: "groupNoMatches"
        anchors.top: bar.bottom
        width: parent.width
        height: 27
        visible: groupDelegate.searchTyped && groupDelegate.contactCount === 0 && !groupDelegate.hidden
        verticalAlignment: Text.AlignVCenter
        leftPadding: 10
        text: group && group.searching ? qsTr("Searching...") : qsTr("No matches found")
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.mediumText
    }
}
