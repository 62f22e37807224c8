import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z
import windows.CommunicationsWindow.LeftPane 1.0
import windows.CommunicationsWindow.Participants 1.0

// The participants section of the left pane (rootWindow is the window): its header folds the list.
Item {
    id: participantsPane
    objectName: "participantsPane"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property string languageChange: window ? window.languageChangeProperty : ""
    // Read by the layout pass.
    readonly property bool showParticipants: header.open
    readonly property int lineHeight: 2
    readonly property bool showPictures: typeof profilePictureHelper !== "undefined" && profilePictureHelper !== null
                                         && profilePictureHelper.showProfilePictures
    readonly property QtObject config: window ? window.configXML : null
    readonly property bool ownMenuAllowed: session !== null
                                           && ((session.isSessionOwner === true && config !== null
                                                && config.conferenceModeratorControls === true)
                                               || session.isOwnMyRoom === true)
    // The user may mute others in the own My Room, and in a group of the user's on the video service.
    readonly property bool muteControl: session !== null && ((session.isMyRoom === true && session.isOwnMyRoom === true)
                                                             || (session.isGroup === true && session.isSessionOwner === true
                                                                 && session.isQdmSession === true))
    readonly property var participantTypes: {
        try {
            return K.CommsSessionParticipant
        } catch (e) {
            return null
        }
    }
    readonly property var webcollabTypes: {
        try {
            return K.WebcollabBase
        } catch (e) {
            return null
        }
    }
    property string dialInText: ""

    function refreshDialIn() {
        dialInText = session !== null && session.myRoomConfNumberDefined === true ? String(rootWindow.getMyRoomInfo()).trim() : ""
    }

    // Folding keeps the header and its line; unfolding gives back the limits the layout pass chose.
    function applyFold() {
        var folded = header.height + lineHeight
        var min = rootView.preferredMinSize.height
        var max = rootView.preferredMaxSize.height
        rootView.minimumHeight = showParticipants && min > 0 ? min : folded
        rootView.maximumHeight = showParticipants && max > 0 ? max : folded
    }

    onShowParticipantsChanged: applyFold()
    Component.onCompleted: refreshDialIn()

    Behavior on height {
        NumberAnimation { duration: 250 }
    }

    Connections {
        target: participantsPane.session
        ignoreUnknownSignals: true
        function onRolesChanged() {
            participantsPane.refreshDialIn()
        }
        function onContactChanged() {
            participantsPane.refreshDialIn()
        }
    }

    Header {
        id: header
        objectName: "participantsHeader"
        width: parent.width
        text: qsTr("Participants") + participantsPane.languageChange
        open: true
        onHeaderClicked: open = !open
    }

    GroupParticipants {
        objectName: "groupParticipants"
        anchors.top: header.bottom
        anchors.bottom: line.top
        width: parent.width
        visible: participantsPane.session !== null && participantsPane.showParticipants
        window: participantsPane.window
        session: participantsPane.session
        selector: typeof participantSelectionHandler !== "undefined" ? participantSelectionHandler : null
        menuActions: typeof participantActions !== "undefined" ? participantActions : null
        helper: qmlHelper
        showPictures: participantsPane.showPictures
        types: participantsPane.participantTypes
        webcollabTypes: participantsPane.webcollabTypes
        ownMenuAllowed: participantsPane.ownMenuAllowed
        muteControl: participantsPane.muteControl
        dialInText: participantsPane.dialInText
        languageChange: participantsPane.languageChange
        onShowTooltip: text => toolTip.showToolTip(text)
        onHideTooltip: toolTip.hideToolTip()
    }

    Rectangle {
        id: line
        anchors.bottom: parent.bottom
        width: parent.width
        height: participantsPane.lineHeight
        color: zarnStyle.colors.whiteBackground
    }

    Z.ToolTip {
        id: toolTip
        objectName: "participantsToolTip"
    }
}
