import QtQuick 2.15
import Kalvos 1.0 as K

// One contact row of the contact list: name, presence and, with presence on, a second line with
// the location and its time or the status text. Clicks select through contactSelection; a press
// and a long enough move drag the selected contacts (after the selected active communications).
Item {
    id: contactDelegate
    objectName: contact ? "contact_" + contact.id : ""

    readonly property var contact: model.contact
    readonly property var presence: contact ? contact.presence : null
    readonly property string jid: contact ? contact.jid : ""
    readonly property bool isSelected: model.isSelected === true
    // The session's configuration: without presence (or without a snapshot) rows show none.
    readonly property bool presenceEnabled: mainWindow.configXml !== null && mainWindow.configXml.presenceEnabled
    readonly property bool hovered: rowMouse.containsMouse
    readonly property string uiName: contact && contact.uiName.length > 0 ? contact.uiName : qsTr("Unknown")
    readonly property string hit: model.searchHitString ? model.searchHitString : ""
    readonly property bool showHit: mainWindow.searching && hit.length > 0 && hit !== uiName
    // The name, and what else the search found in the contact.
    readonly property string shownName: showHit ? uiName + " (" + hit + ")" : uiName
    // The typed text is marked wherever it shows, in the name too; not on a selected row.
    readonly property bool marked: mainWindow.searching && !isSelected && !justAdded
                                   && shownName.toLowerCase().indexOf(mainWindow.searchText.toLowerCase()) >= 0
    property bool justAdded: false
    property ListView listView: null
    // The main window: its presence setting, the search, the default action and the hover card.
    required property QtObject mainWindow
    required property QtObject contactSelection
    required property K.QmlHelper helper
    // Optional: the window may have none to hand over.
    property QtObject menus: null
    property QtObject presenceTexts: null
    // Without these a row cannot be dragged.
    property QtObject activeSelection: null
    property QtObject dragDropHandler: null
    // The profile-picture choice (no pictures without it) and the actions of the selected contacts.
    property QtObject pictures: null
    property QtObject actions: null
    readonly property bool showAvatar: presenceEnabled && pictures !== null && pictures.showProfilePictures !== 0

    signal selected()

    width: listView ? listView.width : 200
    height: presenceEnabled ? 35 : 28

    function selectRow(modifiers) {
        contactSelection.select(index, modifiers)
        contactDelegate.selected()
    }
    // The contacts' menu, as a right click opens it: a row that is not selected is selected first.
    function openContextMenu(modifiers) {
        if (!isSelected)
            selectRow(modifiers)
        if (menus)
            menus.showPopupMenu()
    }
    function stopHover() {
        hoverTimer.stop()
        contactDelegate.mainWindow.hideContactMouseOver()
    }

    Rectangle {
        id: background
        anchors.fill: parent
        color: {
            var active = K.Style.colors.lightActiveBackground
            if (contactDelegate.justAdded)
                return K.Style.colors.activeBackground
            if (contactDelegate.isSelected && contactDelegate.hovered)
                return contactDelegate.helper.getSaturatedColor(active, 2.0)
            if (contactDelegate.isSelected || contactDelegate.hovered)
                return active
            return K.Style.colors.whiteBackground
        }
        Behavior on color { ColorAnimation { duration: 300 } }
    }

    Timer {
        id: addedTimer
        interval: 1700 // 300 to fade in, 1400 shown
        onTriggered: contactDelegate.justAdded = false
    }
    Connections {
        target: contactDelegate.contact
        function onContactAdded() {
            contactDelegate.justAdded = true
            addedTimer.restart()
        }
    }

    Timer {
        id: hoverTimer
        interval: 200
        onTriggered: {
            if (rowMouse.containsMouse)
                contactDelegate.mainWindow.showContactMouseOver(contactDelegate.contact)
        }
    }

    // Watches the row's mouse area: it keeps its clicks and hover until a move is long enough.
    K.DragArea {
        id: rowDrag
        objectName: "contactRowDrag"
        anchors.fill: parent
        enabled: contactDelegate.dragDropHandler !== null
        mimeType: "application/zarn.contact"

        onDragStarting: {
            const actives = contactDelegate.activeSelection ? contactDelegate.activeSelection.selectionAsString() : ""
            rowDrag.data = contactDelegate.dragDropHandler.mergeSelections(actives,
                                                                   contactDelegate.contactSelection.selectionAsString())
        }

        MouseArea {
            id: rowMouse
            objectName: "contactRowMouse"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            property bool pressSelected: false

            onEntered: hoverTimer.restart()
            onExited: contactDelegate.stopHover()
            onPressed: {
                contactDelegate.stopHover()
                pressSelected = false
                if (mouse.button === Qt.LeftButton && !contactDelegate.isSelected) {
                    contactDelegate.selectRow(mouse.modifiers)
                    pressSelected = true
                }
            }
            onClicked: {
                if (mouse.button === Qt.RightButton) {
                    contactDelegate.openContextMenu(mouse.modifiers)
                    return
                }
                if (listView)
                    listView.forceActiveFocus()
                if (!pressSelected)
                    contactDelegate.selectRow(mouse.modifiers)
            }
            onDoubleClicked: {
                if (mouse.button !== Qt.LeftButton)
                    return
                var onAvatar = avatar.visible && avatar.contains(mapToItem(avatar, mouse.x, mouse.y))
                if (onAvatar && mouse.modifiers === Qt.NoModifier) {
                    var profile = contactDelegate.actions ? contactDelegate.actions.getActionAsVariant(K.Action.VCardContact)
                                                          : null
                    if (profile)
                        profile.trigger()
                    return
                }
                contactDelegate.mainWindow.triggerDefaultAction()
            }
        }
    }

    Rectangle {
        id: avatar
        objectName: "contactAvatar"
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        visible: contactDelegate.showAvatar
        color: "transparent"
        border.width: 1
        border.color: K.Style.colors.mediumDivider

        Loader {
            x: 1
            y: 1
            width: 22
            height: 22
            active: avatar.visible && contactDelegate.contact !== null
            // A contact without presence has no picture: the initials stand in.
            sourceComponent: contactDelegate.presence !== null ? pictureAvatar : initialsAvatar
        }
        Component {
            id: pictureAvatar
            K.Pixmap {
                objectName: "contactAvatarPicture"
                crop: true
                maxSize: Qt.size(22, 22)
                pixmap: contactDelegate.presence.avatar
                fallbackName: contactDelegate.uiName
            }
        }
        Component {
            id: initialsAvatar
            K.Pixmap {
                objectName: "contactAvatarPicture"
                crop: true
                maxSize: Qt.size(22, 22)
                fallbackName: contactDelegate.uiName
            }
        }
    }

    Image {
        id: presenceIcon
        objectName: "presenceIcon"
        anchors.left: avatar.visible ? avatar.right : parent.left
        anchors.leftMargin: avatar.visible ? 2 : 6
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 17
        visible: contactDelegate.presenceEnabled && contactDelegate.presence !== null
        source: visible ? contactDelegate.helper.getPresenceIcon(contactDelegate.presence.internalPresence, false)
                        : ""
    }

    Text {
        id: nameText
        objectName: "contactName"
        anchors.left: presenceIcon.visible ? presenceIcon.right : avatar.visible ? avatar.right : parent.left
        anchors.leftMargin: 6
        y: contactDelegate.presenceEnabled ? 3 : (parent.height - height) / 2
        width: Math.min(implicitWidth + 1, contactDelegate.width - x - 6)
        elide: Text.ElideRight
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: contactDelegate.justAdded || contactDelegate.isSelected ? K.Style.colors.alternativeWhiteText
                                                                         : K.Style.colors.blackText
        // Names are other people's data: plain text, or escaped HTML around the search hit. The
        // mark needs a background colour, which only rich text draws; rich text does not elide.
        textFormat: contactDelegate.marked ? Text.RichText : Text.PlainText
        clip: textFormat === Text.RichText
        text: {
            if (contactDelegate.justAdded)
                return qsTr("Contact Added")
            if (!contactDelegate.marked)
                return contactDelegate.shownName
            var style = "color:" + K.Style.colors.whiteText + ";background-color:" + K.Style.colors.activeBackground
            return contactDelegate.helper.modifyStyle(contactDelegate.shownName, contactDelegate.mainWindow.searchText,
                                                      style)
        }
    }

    Text {
        id: availability
        objectName: "contactAvailability"
        anchors.left: nameText.right
        anchors.leftMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.baseline: nameText.baseline
        elide: Text.ElideRight
        textFormat: Text.PlainText
        visible: contactDelegate.mainWindow.showStatus && !contactDelegate.mainWindow.searching
                 && contactDelegate.presenceEnabled && contactDelegate.presence !== null
                 && contactDelegate.presenceTexts !== null
        text: visible ? qsTr("(%1)").arg(contactDelegate.presenceTexts.availabilityText(
                                             contactDelegate.presence.internalPresence))
                      : ""
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.mediumText
    }

    Item {
        id: secondLine
        visible: contactDelegate.presenceEnabled
        anchors.left: nameText.left
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.top: nameText.bottom
        height: 13

        readonly property color lineColor: contactDelegate.isSelected ? K.Style.colors.listSecondLineActiveText
                                                                      : K.Style.colors.listSecondLineText
        readonly property string location: contactDelegate.presence ? contactDelegate.presence.location : ""
        readonly property string time: contactDelegate.presence
                                       ? contactDelegate.helper.formatTime(contactDelegate.presence.date) : ""
        readonly property bool showLocation: location.length > 0 || time.length > 0

        Text {
            id: locationText
            objectName: "contactLocation"
            visible: secondLine.showLocation
            width: Math.min(implicitWidth + 1, secondLine.width - timeText.implicitWidth - 3)
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: secondLine.location
            font.pixelSize: 9
            font.family: K.Style.fontFamily
            color: secondLine.lineColor
        }
        Text {
            id: timeText
            visible: secondLine.showLocation
            anchors.left: locationText.right
            anchors.leftMargin: 3
            textFormat: Text.PlainText
            text: secondLine.time
            font.pixelSize: 9
            font.family: K.Style.fontFamily
            color: secondLine.lineColor
        }
        Text {
            objectName: "contactStatus"
            visible: !secondLine.showLocation
            width: secondLine.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: contactDelegate.presence ? contactDelegate.presence.statusText.replace(/\r?\n/g, " ") : ""
            font.pixelSize: 9
            font.family: K.Style.fontFamily
            color: secondLine.lineColor
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        visible: listView ? index < listView.count - 1 : true
        color: K.Style.colors.contactListDivider
    }
}
