import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z
import controls.ScrollBar 1.0
import "ParticipantValues.js" as Values

// The participant list of a conference or room: the own block (old interface), the conference's
// error, and one row per participant, with selection, menus, hover card and the mute switches.
Rectangle {
    id: list

    // The communications window (menus, actions, hover card, error, own name and contact).
    property QtObject window: null
    property QtObject session: null
    property QtObject selector: null
    property QtObject menuActions: null
    property K.QmlHelper helper: null
    property bool showPictures: false
    // The platform's participant type (its enumerations), or null.
    property var types: null
    property var webcollabTypes: null
    property bool ownMenuAllowed: false
    property bool muteControl: false
    property string dialInText: ""
    property string languageChange: ""

    readonly property QtObject model: window ? window.participants : null
    readonly property bool newInterface: session !== null && session.dxvHandler !== null
    readonly property QtObject webcollab: session ? session.webcollab : null
    readonly property QtObject call: session ? session.call : null
    readonly property QtObject sessionParticipants: session && session.participants ? session.participants : null
    readonly property QtObject ownParticipant: sessionParticipants && sessionParticipants.ownParticipant
                                               ? sessionParticipants.ownParticipant : null
    readonly property bool groupSession: session !== null && session.isGroup === true
    readonly property bool floorHolder: webcollab !== null && webcollab.isFloorHolder === true

    function shareStateIs(key) {
        return webcollab !== null && webcollab.state === Values.value(webcollabTypes, key)
    }

    readonly property bool viewingOrSharing: shareStateIs("ViewingShare") || shareStateIs("Sharing")
                                             || shareStateIs("SharePaused")
    readonly property bool floorHolderOfNewShare: floorHolder && webcollab.isUsingNewLibrary === true
                                                  && (shareStateIs("Joined") || shareStateIs("SharePaused")
                                                      || shareStateIs("Sharing"))
    readonly property bool watchingOthersShare: !floorHolder && (shareStateIs("ViewingShare") || shareStateIs("Joining")
                                                                 || shareStateIs("Joined"))

    signal showTooltip(string text)
    signal hideTooltip()

    function closeStripPanels() {
        var strip = window ? window.notificationswidget : null
        if (strip && strip.visible)
            strip.closeContactList()
    }

    function sendUnmuteTone() {
        if (call)
            call.appendDTMFSequence("*1")
    }

    color: K.Style.colors.whiteBackground

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        propagateComposedEvents: true
        onPressed: {
            list.closeStripPanels()
            mouse.accepted = false
        }
    }

    Column {
        id: top
        width: parent.width

        OwnInformation {
            id: ownInformation
            objectName: "ownInformation"
            width: parent.width
            visible: !list.newInterface
            ownContact: list.window ? list.window.ownContact : null
            ownName: list.window ? list.window.ownName : ""
            helper: list.helper
            showPictures: list.showPictures
            menuAllowed: list.ownMenuAllowed
            menuActive: list.window !== null && list.window.ownParticipantMenuVisible
            lineMuted: list.ownParticipant !== null && list.ownParticipant.muted === true
            hasCall: list.call !== null
            myRoom: list.session !== null && list.session.isMyRoom === true
            dialInText: list.dialInText
            sharingAsFloorHolder: list.floorHolder && list.shareStateIs("Sharing")
            languageChange: list.languageChange
            onMenuRequested: selectedText => list.window.showOwnParticipantPopupMenu(selectedText)
            onUnmuteLineRequested: list.sendUnmuteTone()
            onShowTooltip: text => list.showTooltip(text)
            onHideTooltip: list.hideTooltip()
        }

        Item {
            width: parent.width
            height: 9
            visible: ownInformation.visible

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 2
                color: K.Style.colors.activeBackground
            }
        }

        ConferenceErrorBar {
            objectName: "meetMeErrorBar"
            x: 5
            width: parent.width - 10
            helper: list.helper
            text: list.window && list.window.meetMeError ? list.window.meetMeError : ""
            onDismissed: list.window.meetMeError = ""
        }
    }

    ListView {
        id: participantsView
        objectName: "participantsView"
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        width: parent.width - (scrollBar.visible ? scrollBar.width : 0)
        clip: true
        visible: count > 0
        model: list.model
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false

        // The list's current row and the selection's follow each other.
        onCurrentIndexChanged: {
            if (list.selector && list.selector.currentIndex !== currentIndex)
                list.selector.currentIndex = currentIndex
        }
        Connections {
            target: list.selector
            ignoreUnknownSignals: true
            function onCurrentIndexChanged() {
                if (participantsView.currentIndex !== list.selector.currentIndex)
                    participantsView.currentIndex = list.selector.currentIndex
            }
        }

        // The Menu key and Shift+F10 open the current row's menu.
        K.MenuKeys.onRequested: {
            if (currentItem)
                currentItem.openContextMenu(Qt.NoModifier)
        }
        Keys.onReleased: {
            if (event.key === Qt.Key_Down && currentIndex < count - 1) {
                currentIndex = currentIndex + 1
                event.accepted = true
            } else if (event.key === Qt.Key_Up && currentIndex > 0) {
                currentIndex = currentIndex - 1
                event.accepted = true
            }
        }

        delegate: GroupParticipantDelegate {
            width: participantsView.width
            participant: model.participant !== undefined ? model.participant : null
            contact: model.contact !== undefined ? model.contact : null
            chatAffiliation: model.chataffiliation !== undefined ? model.chataffiliation : -1
            callRole: model.callparticipantrole !== undefined ? model.callparticipantrole : -1
            rowIndex: index
            isSelected: model.isSelected === true
            isLast: index === participantsView.count - 1
            types: list.types
            helper: list.helper
            selector: list.selector
            newInterface: list.newInterface
            showPictures: list.showPictures
            groupSession: list.groupSession
            muteControl: list.muteControl
            ownMenuAllowed: list.ownMenuAllowed
            ownMenuActive: list.window !== null && list.window.ownParticipantMenuVisible
            viewingOrSharing: list.viewingOrSharing
            floorHolderOfNewShare: list.floorHolderOfNewShare
            languageChange: list.languageChange
            onSelectRequested: (row, modifiers) => {
                participantsView.forceActiveFocus()
                list.selector.select(row, modifiers)
            }
            onMenuRequested: ownRow => {
                if (ownRow) {
                    if (list.ownMenuAllowed)
                        list.window.showOwnParticipantPopupMenu("")
                } else {
                    list.window.showParticipantPopupMenu(list.selector.selectionAsParticipantsList())
                }
            }
            onActionRequested: actionId => list.window.triggerParticipantAction(participant, actionId)
            onHoverCardRequested: list.window.showParticipantMouseOver(participant)
            onHoverCardHidden: list.window.hideParticipantMouseOver()
            onMuteRequested: {
                if (list.menuActions)
                    list.menuActions.muteParticipant(participant)
            }
            onUnmuteLineRequested: list.sendUnmuteTone()
            // A guest is named by its address in the room, whether or not it is a contact.
            onGuestAccepted: list.session.guests.admit(participant ? participant.jid : "")
            onGuestDeclined: list.session.guests.turnAway(participant ? participant.jid : "")
            onShowTooltip: text => list.showTooltip(text)
            onHideTooltip: list.hideTooltip()
        }
    }

    ScrollBar {
        id: scrollBar
        anchors.top: participantsView.top
        anchors.bottom: participantsView.bottom
        anchors.right: parent.right
        flickableArea: participantsView
    }

    // Old interface: a line at the right, and one below while something is shown under the list.
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        visible: !list.newInterface
        color: K.Style.colors.mediumDivider
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        visible: !list.newInterface && list.groupSession
                 && ((list.session.chatActive && list.call !== null) || list.watchingOthersShare)
        color: K.Style.colors.mediumDivider
    }
}
