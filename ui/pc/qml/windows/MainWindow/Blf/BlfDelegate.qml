import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z
import controls.Button 1.0

// One monitored colleague's line: the state icon, the name with the state, the answer button while
// the line rings; a drop target for calls (transfer) and a drag source of the selection.
K.DropArea {
    id: blfDelegate

    // The row's busy-lamp contact.
    property QtObject contact: null
    property int rowIndex: -1
    property bool isSelected: false
    // The busy-lamp window (pickupBlfCall, getBlfAlertedContactTooltip, menuHandler, allowPickup).
    property QtObject window: null
    property K.QmlHelper helper: null
    property QtObject selector: null
    property QtObject dropHandler: null
    property string languageChangeProperty: ""

    readonly property int blfState: contact !== null ? contact.blfState : 0
    readonly property bool ringing: blfState === Z.Contact.BlfIncomingCall
    readonly property string stateText: {
        blfDelegate.languageChangeProperty
        if (blfState === Z.Contact.BlfAvailable)
            return qsTr("Available")
        if (blfState === Z.Contact.BlfIncomingCall)
            return qsTr("Ringing")
        if (blfState === Z.Contact.BlfOutgoingCall || blfState === Z.Contact.BlfBusyInCall)
            return qsTr("Busy")
        return ""
    }
    readonly property string rowText: {
        const name = contact !== null ? contact.uiName : ""
        return stateText === "" ? name : qsTr("%1 (%2)").arg(("\u2068" + name + "\u2069")).arg(stateText)
    }
    readonly property bool answerVisible: window !== null && window.allowPickup && ringing

    signal showTooltip(string text)
    signal hideTooltip()
    // Tab or Shift+Tab on the answer button: the list takes the keys on.
    signal tabOut(bool forward)

    // The colleague's menu, as a right click opens it: a row that is not selected is selected first.
    function openContextMenu(modifiers) {
        if (!isSelected)
            selector.select(rowIndex, modifiers)
        const handler = window !== null ? window.menuHandler : null
        if (handler !== null && selector.selection.length === 1)
            handler.showBlfContactMenu(contact)
    }

    function focusAnswer() {
        answerButton.forceActiveFocus(Qt.TabFocusReason)
    }

    function callerTip() {
        if (!ringing || window === null || contact === null)
            return ""
        const caller = window.getBlfAlertedContactTooltip(contact.id)
        return caller === "" ? "" : qsTr("%1 is calling").arg(("\u2068" + caller + "\u2069"))
    }

    objectName: "blfRow_" + (contact !== null ? contact.id : 0)
    height: 26
    mimeTypes: ["application/zarn.contact", "application/zarn.activecomm.contact"]
    enabled: contact !== null

    onDragEnter: {
        if (dropHandler === null || !dropHandler.checkDropAllowed(contact, event.data.text))
            event.setAccepted(false)
    }
    onDrop: {
        if (dropHandler !== null)
            dropHandler.handleDrop(contact, event.data.text)
    }

    Rectangle {
        id: background
        objectName: "blfRowBackground"
        anchors.fill: parent
        color: (blfDelegate.ringing ? blink.lit : blfDelegate.isSelected) ? K.Style.colors.lightActiveBackground
                                                                          : K.Style.colors.whiteBackground

        // A ringing line blinks, 600 ms each way: a change to draw twice in 1.2 s, where a colour
        // animation would have the window drawn at every frame for as long as the line rings.
        Timer {
            id: blink
            objectName: "blfBlink"
            property bool lit: false
            interval: 600
            repeat: true
            running: blfDelegate.ringing
            onRunningChanged: lit = running
            onTriggered: lit = !lit
        }
    }

    K.DragArea {
        id: rowDrag
        objectName: "blfRowDrag"
        anchors.fill: parent
        enabled: blfDelegate.selector !== null
        mimeType: "application/zarn.contact"

        onDragStarting: rowDrag.data = blfDelegate.selector.selectionAsString()

        MouseArea {
            id: rowMouse
            objectName: "blfRowMouse_" + (blfDelegate.contact !== null ? blfDelegate.contact.id : 0)
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            property bool pressSelected: false

            onEntered: {
                const tip = blfDelegate.callerTip()
                if (tip !== "")
                    blfDelegate.showTooltip(tip)
            }
            onExited: blfDelegate.hideTooltip()
            onPressed: {
                pressSelected = false
                if (!blfDelegate.isSelected) {
                    blfDelegate.selector.select(blfDelegate.rowIndex, mouse.modifiers)
                    pressSelected = true
                }
            }
            onClicked: {
                if (mouse.button === Qt.RightButton) {
                    blfDelegate.openContextMenu(mouse.modifiers)
                    return
                }
                if (!pressSelected)
                    blfDelegate.selector.select(blfDelegate.rowIndex, mouse.modifiers)
            }
            onDoubleClicked: {
                if (mouse.button === Qt.LeftButton && blfDelegate.ringing && blfDelegate.window !== null)
                    blfDelegate.window.pickupBlfCall(blfDelegate.contact)
            }
        }
    }

    Item {
        id: stateIcon
        objectName: "blfStateIcon"
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12

        readonly property string source: blfDelegate.helper !== null ? blfDelegate.helper.getBlfIcon(blfDelegate.blfState)
                                                                       : ""
        readonly property bool hasImage: source !== "" && blfDelegate.helper.checkResource(source)

        Image {
            anchors.fill: parent
            visible: stateIcon.hasImage
            source: stateIcon.hasImage ? stateIcon.source : ""
        }
        // Without the theme's image the state still shows as a lamp of its colour.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            visible: !stateIcon.hasImage && blfDelegate.blfState > 0
            color: blfDelegate.blfState === Z.Contact.BlfAvailable ? K.Style.colors.replyButton
                 : blfDelegate.blfState === Z.Contact.BlfOffline ? K.Style.colors.darkDivider
                 : "#d9534f"
        }
    }

    Text {
        id: nameText
        objectName: "blfRowText_" + (blfDelegate.contact !== null ? blfDelegate.contact.id : 0)
        anchors.left: stateIcon.right
        anchors.leftMargin: 6
        anchors.right: answerButton.visible ? answerButton.left : parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.blackText
        // Colleagues' names are other people's data.
        textFormat: Text.PlainText
        text: blfDelegate.rowText
    }

    // The list gives the keys to its current row.
    Rectangle {
        objectName: "keyFocusFrame"
        anchors.fill: parent
        z: 1
        color: "transparent"
        border.width: 1
        border.color: K.Style.colors.activeBackground
        visible: blfDelegate.activeFocus
    }

    Button {
        id: answerButton
        objectName: "blfAnswerButton_" + (blfDelegate.contact !== null ? blfDelegate.contact.id : 0)
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        visible: blfDelegate.answerVisible
        helper: blfDelegate.helper
        image_base: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_start"
        useHoverBackground: true
        keyboardFocusable: true
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "A"
        label.font.pixelSize: 11
        label.color: K.Style.colors.replyButton
        onEntered: blfDelegate.showTooltip(qsTr("Answer"))
        onExited: blfDelegate.hideTooltip()
        onClicked: blfDelegate.window.pickupBlfCall(blfDelegate.contact)
        // Answered or no longer ringing: the keys go back to the row rather than stay on a hidden button.
        onVisibleChanged: {
            if (!visible && activeFocus)
                blfDelegate.forceActiveFocus()
        }
        Keys.onTabPressed: event => {
            event.accepted = true
            blfDelegate.tabOut(true)
        }
        Keys.onBacktabPressed: event => {
            event.accepted = true
            blfDelegate.tabOut(false)
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: K.Style.colors.contactListDivider
    }
}
