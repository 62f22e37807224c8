import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import "ParticipantValues.js" as Values

// The buttons at the right of a participant row: in call (a mute switch where the user may mute),
// in share or in chat, accept and decline for a guest who waits, and the own menu.
Row {
    id: buttons

    property QtObject participant: null
    // The platform's participant type (its enumerations), or null.
    property var types: null
    property int chatAffiliation: -1
    property K.QmlHelper helper: null
    property bool muteControl: false
    property bool shareVisible: false
    property bool ownMenuShown: false
    property bool ownMenuActive: false
    property string languageChange: ""

    readonly property bool pendingGuest: Values.isPendingGuest(types, chatAffiliation)
    readonly property bool muted: participant !== null && participant.muted === true
    readonly property bool inCall: !pendingGuest && !ownMenuShown && Values.hasState(participant, types, "Call")
    readonly property bool inShare: !pendingGuest && !ownMenuShown && shareVisible
                                    && Values.hasState(participant, types, "Webcollab")
    readonly property bool inChat: !pendingGuest && !ownMenuShown && !inShare && Values.hasState(participant, types, "Chat")
                                   && chatAffiliation !== Values.value(types, "Pending")
    // Between the mute request and the participant's answer the switch takes no click.
    property bool muteWaiting: false

    signal muteClicked()
    signal acceptGuest()
    signal declineGuest()
    signal ownMenuClicked()
    signal showTooltip(string text)
    signal hideTooltip()
    signal callButtonEntered()

    spacing: 5

    onMutedChanged: muteWaiting = false

    Connections {
        target: buttons.participant
        ignoreUnknownSignals: true
        function onMuteTriggered() {
            buttons.muteWaiting = true
        }
        function onParticipantError() {
            buttons.muteWaiting = false
        }
    }

    Item {
        objectName: "inCallButton"
        width: 18
        height: 18
        visible: buttons.inCall

        // With mute control a switch; without, a sign whose presses reach the row.
        Button {
            objectName: "muteSwitch"
            anchors.fill: parent
            visible: buttons.muteControl
            image_base: "qrc:/windows/CommunicationsWindow/Participants/participant_incall"
            // Without the theme's picture a sign stands in.
            label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "\u260E"
            helper: buttons.helper
            active: buttons.muted
            enabled: !buttons.muteWaiting
            onClicked: buttons.muteClicked()
            onEntered: {
                buttons.callButtonEntered()
                buttons.showTooltip(qsTr("%1 Participant").arg(buttons.muted ? qsTr("Unmute") : qsTr("Mute")) + buttons.languageChange)
            }
            onExited: buttons.hideTooltip()
        }

        Image {
            readonly property string path: "qrc:/windows/CommunicationsWindow/Participants/participant_incall_normal.png"
            anchors.fill: parent
            visible: !buttons.muteControl
            source: buttons.helper !== null && buttons.helper.checkResource(path) ? path : ""

            Text {
                anchors.centerIn: parent
                visible: parent.source == ""
                textFormat: Text.PlainText
                font.family: K.Style.fontFamily
                color: K.Style.colors.blackText
                text: "\u260E"
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onEntered: {
                    buttons.callButtonEntered()
                    buttons.showTooltip((buttons.muted ? qsTr("Muted Participant") : qsTr("In Call")) + buttons.languageChange)
                }
                onExited: buttons.hideTooltip()
            }
        }

        AnimatedImage {
            objectName: "activeSpeaker"
            readonly property string path: "qrc:/windows/CommunicationsWindow/Participants/activespeaker.gif"
            anchors.fill: parent
            visible: buttons.participant !== null && buttons.participant.activeTalker === true
            playing: visible
            source: visible && buttons.helper !== null && buttons.helper.checkResource(path) ? path : ""
        }
    }

    Button {
        objectName: buttons.inShare ? "inShareButton" : "inChatButton"
        width: 18
        height: 18
        visible: buttons.inShare || buttons.inChat
        image_base: buttons.inShare ? "qrc:/windows/CommunicationsWindow/Participants/participant_inshare"
                                    : "qrc:/windows/CommunicationsWindow/Participants/participant_inchat"
        // Without the theme's picture a sign stands in.
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : buttons.inShare ? "\u25A3" : "\u2709"
        helper: buttons.helper
        onEntered: buttons.showTooltip(qsTr("In %1").arg(buttons.inShare ? qsTr("Share") : qsTr("Chat")) + buttons.languageChange)
        onExited: buttons.hideTooltip()
    }

    // Keeps the call buttons of all rows in one column.
    Item {
        width: 18
        height: 18
        visible: buttons.inCall && !buttons.inShare && !buttons.inChat
    }

    Button {
        objectName: "guestAcceptButton"
        width: 18
        height: 18
        visible: buttons.pendingGuest
        image_base: "qrc:/windows/CommunicationsWindow/Participants/guest_accept"
        // Without the theme's picture a sign stands in.
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "\u2713"
        helper: buttons.helper
        onClicked: buttons.acceptGuest()
        onEntered: buttons.showTooltip(qsTr("Accept") + buttons.languageChange)
        onExited: buttons.hideTooltip()
    }

    Button {
        objectName: "guestDeclineButton"
        width: 18
        height: 18
        visible: buttons.pendingGuest
        image_base: "qrc:/windows/CommunicationsWindow/Participants/guest_decline"
        // Without the theme's picture a sign stands in.
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "\u2717"
        helper: buttons.helper
        onClicked: buttons.declineGuest()
        onEntered: buttons.showTooltip(qsTr("Decline") + buttons.languageChange)
        onExited: buttons.hideTooltip()
    }

    Button {
        objectName: "ownRowMenuButton"
        width: 20
        height: 30
        visible: buttons.ownMenuShown
        image_base: "qrc:/windows/options_dotted"
        helper: buttons.helper
        active: buttons.ownMenuActive
        onClicked: buttons.ownMenuClicked()
        onEntered: buttons.showTooltip(qsTr("More") + buttons.languageChange)
        onExited: buttons.hideTooltip()
    }
}
