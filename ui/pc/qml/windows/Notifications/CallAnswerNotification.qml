import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import windows.Notifications 1.0

// The incoming-call popup (rootWindow): who calls, and Video, Audio and Decline. The names are the
// caller's own words, so every text is plain.
CommunicationNotification {
    id: popup
    objectName: "callAnswerNotification"

    readonly property QtObject session: rootWindow.session
    readonly property QtObject call: session ? session.call : null
    readonly property QtObject contact: session ? session.contact : null
    readonly property QtObject actions: session && session.actionsProvider !== undefined ? session.actionsProvider : null
    readonly property string callerName: call && call.displayName !== undefined ? call.displayName : ""
    readonly property string contactName: contact ? contact.uiName : ""
    readonly property bool updatingVideo: call !== null && call.callState === K.Call.UpdatingVideo
    readonly property bool conference: {
        if (!call)
            return false
        return call.type === K.Call.ConferenceVideoCall || call.type === K.Call.IvqConference
               || (K.Call.AudioConference !== undefined && call.type === K.Call.AudioConference)
    }
    readonly property bool group: (session !== null && (session.state & 8) !== 0) || conference
    readonly property string phoneNumber: call && call.phoneNumber !== undefined ? call.phoneNumber : ""
    readonly property bool executiveCall: call !== null && call.executiveName !== undefined && call.executiveName !== ""

    function actionEnabled(id) {
        if (!actions)
            return false
        var action = actions.getActionAsVariant(id)
        return action ? action.enabled : false
    }

    width: call !== null && call.isVideoCall ? 450 : 350
    helper: qmlHelper
    avatarContact: contact
    avatarUrl: group ? "qrc:/presence/avatar_group.png" : ""
    headerRightMargin: chatButton.visible ? chatButton.width + 5 : 0
    tipText: qsTr("Decline")
    headerText: {
        if (group)
            return callerName !== "" ? qsTr("Group Call (%1)").arg(qmlHelper.isolated(callerName)) : qsTr("Group Call")
        if (executiveCall)
            return qsTr("Executive Call (%1)").arg(qmlHelper.isolated(call.executiveName))
        return contactName !== "" ? contactName : callerName
    }
    secondText: phoneNumber !== "" && phoneNumber !== headerText
                ? "%1 - %2".arg(phoneNumber).arg(qsTr("Incoming call")) : qsTr("Incoming call")
    onCloseClicked: rootWindow.callNotificationIgnored()

    Button {
        id: chatButton
        objectName: "chatButton"
        // Over the header, so the popup's own item: anchored through parent, which is the content
        // area until the parent changes, so no anchor ever names an item that is not its parent.
        parent: popup
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 30
        width: 20
        height: 20
        helper: qmlHelper
        image_base: "qrc:/windows/MainWindow/chat"
        keyboardFocusable: true
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : "C"
        visible: popup.actionEnabled(K.Action.Chat) && popup.session !== null && !popup.session.chatActive
                 && !popup.updatingVideo
        onClicked: {
            rootWindow.callNotificationIgnored()
            var action = popup.actions.getActionAsVariant(K.Action.Chat)
            if (action && action.enabled)
                action.trigger()
        }
    }

    CallAnswerButtons {
        objectName: "answerButtons"
        anchors.bottom: parent.bottom
        call: popup.call
        videoAllowed: popup.actionEnabled(K.Action.VideoCall)
        onAccepted: rootWindow.callNotificationAccepted()
        onIgnored: rootWindow.callNotificationIgnored()
    }
}
