import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z
import windows.CommunicationsWindow.Call 1.0
import windows.Notifications.Strip 1.0

// The communications window's notification strip (rootView is the strip, rootWindow the window):
// one panel at a time, in this order: the answer buttons, a share notice, the consultation's
// "Transfer" button, and the transfer, park and add-participants panels the user opened.
Rectangle {
    id: strip
    objectName: "notificationsStrip"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property QtObject call: session ? session.call : null
    readonly property int callState: call ? call.state : K.Call.NotInACall
    readonly property QtObject provider: window ? window.actionsProvider : null
    readonly property QtObject webcollab: session ? session.webcollab : null
    // The session's Video Call action, when the provider holds it.
    readonly property var videoAction: provider ? provider.getActionAsVariant(K.Action.VideoCall) : undefined
    readonly property bool ivqCall: call !== null && (call.type === K.Call.Ivq || call.type === K.Call.IvqConference)

    readonly property bool answerShown: callState === K.Call.WaitingForUs || callState === K.Call.IncomingVideo
    readonly property bool orphanInvitation: session !== null && session.shareInvitationOrphan === true
    readonly property bool mismatchedTags: webcollab !== null && webcollab.mismatchedTags === true
    readonly property bool confirmingJoin: webcollab !== null && webcollab.state === K.WebcollabBase.ConfirmingJoin
    readonly property bool noticeShown: (confirmingJoin || mismatchedTags || orphanInvitation) && !answerShown
    readonly property bool transferButtonShown: rootView.callTransferButtonVisible && !answerShown && !noticeShown
    readonly property bool transferPanelShown: rootView.callTransferVisible && !answerShown && !noticeShown
                                               && !transferButtonShown
                                               && !(call !== null && call.videoState === K.Call.Calling)
    readonly property bool parkPanelShown: rootView.callParkVisible && !answerShown && !noticeShown
                                           && !transferButtonShown && !transferPanelShown
    readonly property bool addPanelShown: rootView.addParticipantsVisible && !answerShown && !noticeShown
                                          && !transferButtonShown && !transferPanelShown && !parkPanelShown
                                          && session !== null && session.isAllowedToInvite === true

    // The panel that shows, by the name its item carries ("" for none).
    readonly property string shownPanel: answerShown ? "answerPanel"
                                       : noticeShown ? "sharePanel"
                                       : transferButtonShown ? "transferButtonPanel"
                                       : transferPanelShown ? "transferPanel"
                                       : parkPanelShown ? "parkPanel"
                                       : addPanelShown ? "addParticipantsPanel" : ""

    // The inviter of a share: who presents, else the owner of a group, else the contact. In a
    // room the user owns, the one who presents is someone else.
    readonly property string inviterName: {
        if (!session)
            return ""
        if (webcollab && webcollab.presenterName)
            return webcollab.presenterName
        if (session.isGroup && session.sessionOwnerName)
            return session.sessionOwnerName
        if (session.contact && session.contact.uiName)
            return session.contact.uiName
        return session.chatContactName ? session.chatContactName : ""
    }

    color: zarnStyle.colors.whiteBackground

    WebcollabNotification {
        objectName: "sharePanel"
        anchors.fill: parent
        visible: strip.shownPanel === objectName
        inviterName: strip.inviterName
        unavailable: strip.orphanInvitation || strip.mismatchedTags
        previousShareEnds: strip.webcollab !== null && strip.webcollab.olderShareRunning === true
        onAccepted: rootWindow.webcollabNotificationAccepted()
        onIgnored: rootWindow.webcollabNotificationIgnored()
        onConfirmed: {
            // Only a session that carries orphan invitations can forget one.
            if (typeof strip.session.setShareInvitationOrphan === "function")
                strip.session.setShareInvitationOrphan(false)
            rootWindow.webcollabNotificationIgnored()
        }
    }

    Item {
        objectName: "transferButtonPanel"
        anchors.fill: parent
        visible: strip.shownPanel === objectName

        StripButton {
            objectName: "transferNowButton"
            anchors.centerIn: parent
            width: 100
            height: 30
            text: qsTr("Transfer")
            onClicked: strip.session.transferCallToThis()
            onEntered: toolTip.showToolTip(qsTr("Transfer Now"))
            onExited: toolTip.hideToolTip()
        }
    }

    Item {
        objectName: "answerPanel"
        anchors.fill: parent
        visible: strip.shownPanel === objectName

        AnswerButtons {
            anchors.centerIn: parent
            labelled: true
            buttonWidth: 120
            buttonHeight: 30
            buttonSpacing: 10
            session: strip.session
            videoAvailable: strip.videoAction ? strip.videoAction.enabled : false
            onShowTooltip: text => toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    // The call panels are made when first shown, then kept: most windows never show them.
    // The open panel's first field has the keys again once the window has them (a menu chose it).
    Connections {
        target: rootView
        function onPanelKeysWanted() {
            const panel = strip.shownPanel === "transferPanel" ? transferPanel
                        : strip.shownPanel === "parkPanel" ? parkPanel
                        : strip.shownPanel === "addParticipantsPanel" ? addParticipantsPanel : null
            if (panel && panel.item)
                panel.item.takeKeys()
        }
    }

    Loader {
        id: transferPanel
        objectName: "transferPanel"
        anchors.fill: parent
        visible: shown
        active: false
        readonly property bool shown: strip.shownPanel === objectName
        onShownChanged: if (shown) active = true

        sourceComponent: CallTransferWidget {
            session: strip.session
            contacts: strip.window ? strip.window.contactModel : null
            transferType: strip.window && strip.window.configXML ? strip.window.configXML.callTransferType : 0
            ivqCall: strip.ivqCall
            videoCallOffered: strip.videoAction ? true : false
            videoCallEnabled: strip.videoAction ? strip.videoAction.enabled : false
            helper: qmlHelper
            onSearchTextEdited: text => rootWindow.searchTextChanged(text)
            onClosed: rootView.callTransferVisible = false
            onShowTooltip: text => toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    Loader {
        id: parkPanel
        objectName: "parkPanel"
        anchors.fill: parent
        visible: shown
        active: false
        readonly property bool shown: strip.shownPanel === objectName
        onShownChanged: if (shown) active = true

        sourceComponent: CallParkWidget {
            helper: qmlHelper
            onPark: extension => {
                strip.session.parkCall(extension)
                rootView.callParkVisible = false
            }
            onClosed: rootView.callParkVisible = false
        }
    }

    Loader {
        id: addParticipantsPanel
        objectName: "addParticipantsPanel"
        anchors.fill: parent
        visible: shown
        active: false
        readonly property bool shown: strip.shownPanel === objectName
        onShownChanged: if (shown) active = true
        // Closed in any way (another panel, the call's end, a click in the window), it opens
        // again empty, as after its [Cancel]; only hidden under a notice, it keeps what was typed.
        readonly property bool opened: rootView.addParticipantsVisible
        onOpenedChanged: if (!opened && item) item.clearFields()

        sourceComponent: AddParticipantWidget {
            session: strip.session
            contacts: strip.window ? strip.window.contactModel : null
            ivqCall: strip.ivqCall
            onSearchTextEdited: text => rootWindow.searchTextChanged(text)
            helper: qmlHelper
            onAdd: (number, contactId) => rootWindow.addParticipantClicked(number, contactId)
            onClosed: rootView.addParticipantsVisible = false
            onShowTooltip: text => toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }
    }

    Z.ToolTip {
        id: toolTip
        objectName: "stripToolTip"
    }
}
