import QtQuick 2.15
import Kalvos 1.0 as K
import windows.CommunicationsWindow.Call 1.0
import windows.MainWindow 1.0
import controls.Button 1.0

// One communication under way: its title, how long its call runs (or the call's state), and its
// call's buttons. Keys typed while it is selected go to its call as tones. A press and a long enough
// move drag the selected communications (and selected contacts) onto other lists.
Item {
    id: delegate
    objectName: activecomm ? "activecomm_" + activecomm.id : ""

    readonly property QtObject activecomm: model.session
    readonly property QtObject call: activecomm ? activecomm.call : null
    readonly property int callState: call ? call.callState : K.Call.NotInACall
    readonly property bool isSelected: model.isSelected === true
    readonly property bool hovered: rowMouse.containsMouse
    readonly property bool waitingForUs: callState === K.Call.WaitingForUs
    readonly property bool deskphone: call !== null && (call.type === K.Call.Ivq || call.type === K.Call.IvqConference)
    readonly property string imageBase: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_"
    property ListView listView: null
    // The main window: the session texts, the search field, the pane shown. Not required
    // properties: a view hands its roles (model, index) only to delegates without them.
    property QtObject mainWindow: null
    property QtObject activeSelection: null
    property K.QmlHelper helper: null
    property QtObject menus: null
    property QtObject contactSelection: null
    property QtObject dragDropHandler: null
    property QtObject focusing: null
    property QtObject clipboard: null

    signal selected()
    signal dialpadFocusWanted()
    signal showTooltip(string text)
    signal hideTooltip()

    width: listView ? listView.width : 200
    height: 35

    // The communications' menu, as a right click opens it: a row that is not selected is selected first.
    function openContextMenu(modifiers) {
        if (!isSelected)
            activeSelection.select(index, modifiers)
        if (menus && typeof menus.showActiveCommsPopupMenu === "function")
            menus.showActiveCommsPopupMenu()
    }

    function statusText() {
        if (!activecomm)
            return ""
        var texts = mainWindow.commsSessionUiHelper
        // Read here so that the line follows what the tip is made of: the state, the last message.
        var made = [activecomm.state, activecomm.chat ? activecomm.chat.lastMessage : ""]
        if (call && callState !== K.Call.NotInACall) {
            if (callState === K.Call.InACall || callState === K.Call.UpdatingVideo) {
                var duration = helper.formatActiveCommsEntryTime(call.timer)
                return call.executiveName.length > 0 ? qsTr("%1 (%2)").arg(duration).arg(("\u2068" + call.executiveName + "\u2069")) : duration
            }
            // Not for a desktop share.
            if ((activecomm.state & 4) === 0 && texts)
                return texts.getCallStateText(callState)
        }
        return texts ? texts.getCommunicationStatusTip(activecomm) : ""
    }
    // The tones of a key, empty for other keys.
    function tones(event) {
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9)
            return String(event.key - Qt.Key_0)
        switch (event.key) {
        case Qt.Key_Asterisk:
            return "*"
        case Qt.Key_NumberSign:
        case Qt.Key_Return:
        case Qt.Key_Enter:
            return "#"
        case Qt.Key_Comma:
            return ","
        case Qt.Key_V:
            if ((event.modifiers & Qt.ControlModifier) && clipboard)
                return clipboard.getDialpadText()
        }
        return ""
    }

    onIsSelectedChanged: {
        if (!isSelected)
            return
        delegate.selected()
        if (mainWindow.currentView === "dialpadView") {
            delegate.dialpadFocusWanted()
            return
        }
        if (focusing)
            focusing.activeCommsItemSelected()
        delegate.forceActiveFocus()
    }

    Keys.onPressed: {
        // The keys are tones, perhaps a PIN: their values stay out of the log.
        console.log("Activecomm key event, modifiers: " + event.modifiers)
        if (!call || callState === K.Call.NotInACall)
            return
        var sequence = tones(event)
        if (sequence.length === 0)
            return
        call.appendDTMFSequence(sequence)
        event.accepted = true
    }

    ActiveCommDropArea {
        id: dropArea
        anchors.fill: parent
        session: delegate.activecomm
        dragDropHandler: delegate.dragDropHandler
        contactSelection: delegate.contactSelection
        onDropped: delegate.mainWindow.clearSearchField()

        Rectangle {
            anchors.fill: parent
            color: {
                var active = K.Style.colors.lightActiveBackground
                if (dropArea.dropAllowed || (delegate.isSelected && delegate.hovered))
                    return delegate.helper.getSaturatedColor(active, 2.0)
                if (delegate.isSelected || delegate.hovered)
                    return active
                return K.Style.colors.whiteBackground
            }
        }

        K.DragArea {
            id: rowDrag
            objectName: "activeRowDrag"
            anchors.fill: parent
            enabled: delegate.dragDropHandler !== null
            mimeType: "application/zarn.activecomm.contact"

            onDragStarting: {
                const contacts = delegate.contactSelection ? delegate.contactSelection.selectionAsString() : ""
                rowDrag.data = delegate.dragDropHandler.mergeSelections(delegate.activeSelection.selectionAsString(),
                                                                        contacts)
            }

            MouseArea {
                id: rowMouse
                objectName: "activeRowMouse"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                property bool pressSelected: false

                onPressed: {
                    pressSelected = false
                    if (mouse.button !== Qt.RightButton && !delegate.isSelected) {
                        delegate.activeSelection.select(index, mouse.modifiers)
                        pressSelected = true
                    }
                }
                onClicked: {
                    if (mouse.button === Qt.RightButton) {
                        delegate.openContextMenu(mouse.modifiers)
                        return
                    }
                    if (!pressSelected)
                        delegate.activeSelection.select(index, mouse.modifiers)
                }
                onDoubleClicked: {
                    if (mouse.button === Qt.LeftButton)
                        delegate.activecomm.activated()
                }
            }
        }
    }

    Text {
        id: title
        objectName: "activecommTitle"
        x: 4
        y: 4
        width: buttons.x - x - 4
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: delegate.isSelected ? K.Style.colors.alternativeWhiteText : K.Style.colors.blackText
        text: {
            var texts = delegate.mainWindow.commsSessionUiHelper
            var session = delegate.activecomm
            var contact = session ? session.contact : null
            var chat = session ? session.chat : null
            // Read again whenever what the title is made of changes: the session's state and
            // roles, its contact's name, a room's name and whether the user owns it.
            var made = [session ? session.isMyRoom : false, contact ? contact.uiName : "",
                        chat ? chat.subject : "", chat ? chat.isRoomOwner : false]
            return texts && session && session.state !== 0 ? texts.getFormCommunicationTitle(session) : ""
        }
    }

    Row {
        anchors.left: title.left
        anchors.top: title.bottom
        spacing: 3

        Image {
            objectName: "newMessageIndicator"
            anchors.verticalCenter: parent.verticalCenter
            // While the chat has messages the user has not read, unless the call's buttons show.
            visible: delegate.activecomm !== null && delegate.activecomm.chat !== null
                     && delegate.activecomm.chat.unreadCount > 0 && !(delegate.call !== null && !delegate.waitingForUs)
            source: "qrc:/windows/MainWindow/ActiveCommunications/newmsg.png"
        }
        RecordingIndicator {
            objectName: "recordingIndicator"
            anchors.verticalCenter: parent.verticalCenter
            visible: delegate.call !== null && delegate.call.callRecordingState === K.Call.CRS_RECORDING
            helper: delegate.helper
            onShowTooltip: delegate.showTooltip(text)
            onHideTooltip: delegate.hideTooltip()
        }
        Text {
            id: status
            objectName: "activecommStatus"
            width: buttons.x - title.x - 4
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: 9
            font.family: K.Style.fontFamily
            color: delegate.isSelected ? K.Style.colors.listSecondLineActiveText : K.Style.colors.listSecondLineText
            // Follows the call's state and its clock.
            text: delegate.statusText()
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.verticalCenter: parent.verticalCenter
        height: 30
        spacing: 4

        AnswerButtons {
            objectName: "answerButtons"
            visible: delegate.waitingForUs
            session: delegate.activecomm
            helper: delegate.helper
            buttonWidth: 20
            buttonHeight: 30
            buttonSpacing: 4
            videoButtonImageBase: delegate.imageBase + "startvideo"
            audioButtonImageBase: delegate.imageBase + "start"
            chatButtonImageBase: delegate.imageBase + "startchat"
            declineButtonImageBase: delegate.imageBase + (delegate.deskphone ? "end_deskphone" : "startdecline")
            onShowTooltip: delegate.showTooltip(text)
            onHideTooltip: delegate.hideTooltip()
        }
        CallButtons {
            objectName: "callButtons"
            visible: delegate.call !== null && !delegate.waitingForUs
            session: delegate.activecomm
            menus: delegate.menus
            helper: delegate.helper
            onShowTooltip: delegate.showTooltip(text)
            onHideTooltip: delegate.hideTooltip()
        }
        Button {
            objectName: "moreButton"
            width: 20
            height: 30
            visible: !delegate.waitingForUs
            image_base: "qrc:/windows/options_dotted"
            helper: delegate.helper
            // Pressed while this row's menu is open (the menu is the selected row's).
            active: delegate.isSelected && delegate.menus !== null && delegate.menus.activeCommsMenuVisible === true
            useActive: true
            label.text: helper.checkResource(image_base + "_normal.png") ? "" : "\u22EF"
            onEntered: delegate.showTooltip(qsTr("More"))
            onExited: delegate.hideTooltip()
            onClicked: {
                delegate.activeSelection.select(index, 0)
                delegate.hideTooltip()
                if (delegate.menus && typeof delegate.menus.showActiveCommsPopupMenu === "function")
                    delegate.menus.showActiveCommsPopupMenu(true)
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        visible: delegate.listView ? index < delegate.listView.count - 1 : false
        color: K.Style.colors.lightDivider
    }
}
