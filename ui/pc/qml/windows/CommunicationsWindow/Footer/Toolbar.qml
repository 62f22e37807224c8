import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Badge 1.0
import controls.Button 1.0

// The communication buttons of the footer: one for each action of the session's provider, lit
// while its communication is under way; a lit button ends its communication.
Row {
    id: toolbar

    property alias model: repeater.model
    property QtObject provider: null
    property K.QmlHelper helper: null
    property int buttonSize: 35
    property int callState: K.Call.NotInACall
    // The call is placed through the desk phone.
    property bool ivqCall: false
    property bool videoCall: false
    property bool chatActive: false
    property bool webcollabActive: false
    property bool secondCallUnderWay: false
    property int newMessageCount: 0

    readonly property bool inCall: callState !== K.Call.NotInACall
    readonly property bool callButtonHeld: guard.holding

    signal closeCall()
    signal closeChat()
    signal closeWebcollab()
    // Park opens the window's park panel; Send File asks for the file to send to the chat's party.
    signal parkCall()
    signal sendFile()
    signal showTooltip(string text)
    signal hideTooltip()

    function imageBase(id) {
        switch (id) {
        case K.Action.Call:
            return "qrc:/windows/MainWindow/call"
        case K.Action.IvqCall:
            return "qrc:/windows/MainWindow/ivq_call"
        case K.Action.VideoCall:
            return "qrc:/windows/MainWindow/videocall"
        case K.Action.Chat:
            return "qrc:/windows/MainWindow/chat"
        case K.Action.Webcollab:
            return "qrc:/windows/MainWindow/webcollab"
        }
        return ""
    }
    function isActive(id) {
        switch (id) {
        case K.Action.Call:
            return inCall && !ivqCall
        case K.Action.IvqCall:
            return inCall && ivqCall
        case K.Action.VideoCall:
            return videoCall && inCall
        case K.Action.Chat:
            return chatActive
        case K.Action.Webcollab:
            return webcollabActive
        }
        return false
    }
    function isEnabled(id, actionEnabled) {
        if (!actionEnabled)
            return false
        switch (id) {
        case K.Action.Call:
            return !callButtonHeld
        case K.Action.VideoCall:
            return !secondCallUnderWay && callState !== K.Call.OnHold && callState !== K.Call.OnHoldByPeer
        }
        return true
    }
    // Without the theme's images a button shows its name.
    function labelFor(id, active) {
        switch (id) {
        case K.Action.Call:
        case K.Action.IvqCall:
            return active ? qsTr("End") : qsTr("Call")
        case K.Action.VideoCall:
            return qsTr("Video")
        case K.Action.Chat:
            return qsTr("Chat")
        case K.Action.Webcollab:
            return qsTr("Share")
        case K.Action.CallPark:
            return qsTr("Park")
        case K.Action.Filetransfer:
            return qsTr("File")
        }
        return ""
    }
    // What a click does: an idle button starts its communication, a lit one ends it.
    function activate(action, active) {
        hideTooltip()
        // These two need the window: the platform's action has no party to start anything with.
        if (action.id === K.Action.CallPark) {
            parkCall()
            return
        }
        if (action.id === K.Action.Filetransfer) {
            sendFile()
            return
        }
        if (!active) {
            action.trigger()
            return
        }
        switch (action.id) {
        case K.Action.Call:
        case K.Action.IvqCall:
            closeCall()
            break
        case K.Action.VideoCall:
            if (callState === K.Call.WaitingForThem || callState === K.Call.WaitingForUs)
                closeCall()
            else
                action.trigger()
            break
        case K.Action.Chat:
            closeChat()
            break
        case K.Action.Webcollab:
            closeWebcollab()
            break
        default:
            action.trigger()
        }
    }

    spacing: 1

    HangUpGuard {
        id: guard
        callState: toolbar.callState
    }

    Repeater {
        id: repeater

        delegate: Button {
            readonly property var action: model.action
            readonly property int actionId: action ? action.id : -1
            readonly property string baseImage: toolbar.imageBase(actionId)
            readonly property bool hangsUp: actionId === K.Action.Call || actionId === K.Action.IvqCall

            objectName: "footerAction" + actionId
            keyboardFocusable: true
            width: toolbar.buttonSize
            height: toolbar.buttonSize
            // A lit call button shows the hang-up images ("_end_active", "_end_active_hover").
            image_base: baseImage !== "" && hangsUp && active ? baseImage + "_end" : baseImage
            helper: toolbar.helper
            active: toolbar.isActive(actionId)
            useActive: true
            enabled: action ? toolbar.isEnabled(actionId, action.enabled) : false
            hoverColor: K.Style.colors.bottomBarHoverButtonBackground
            activeColor: K.Style.colors.bottomBarActiveButtonBackground
            useHoverBackground: true
            label.text: normalShown(image_base) ? "" : toolbar.labelFor(actionId, active)
            label.font.pixelSize: 10

            function normalShown(base) {
                return base !== "" && toolbar.helper !== null
                        && (toolbar.helper.checkResource(base + "_normal.png")
                            || (active && toolbar.helper.checkResource(base + "_active.png")))
            }

            onClicked: {
                if (action)
                    toolbar.activate(action, active)
            }
            onEntered: {
                var tip = toolbar.helper && action ? toolbar.helper.getTooltip(actionId, toolbar.provider) : ""
                if (tip.length > 0)
                    toolbar.showTooltip(tip)
            }
            onExited: toolbar.hideTooltip()

            Badge {
                objectName: "chatBadge"
                x: 2
                y: 2
                visible: parent.actionId === K.Action.Chat
                badgeText: toolbar.newMessageCount > 9 ? "9+" : String(toolbar.newMessageCount)
                useExtendedMargin: toolbar.newMessageCount > 9
                badgeOpacity: toolbar.newMessageCount > 0 ? 1.0 : 0.0
            }
        }
    }
}
