import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// The buttons of one communication's call: end, mute, hold, and where configured transfer,
// conference and park. Each asks the service; the buttons follow what the call reports.
Row {
    id: callButtons

    property QtObject session: null
    // The menu handler: which buttons are configured, the window actions of the session.
    property QtObject menus: null
    property K.QmlHelper helper: null

    readonly property QtObject call: session ? session.call : null
    readonly property int callState: call ? call.callState : K.Call.NotInACall
    readonly property bool deskphone: call !== null && (call.type === K.Call.Ivq || call.type === K.Call.IvqConference)
    readonly property string imageBase: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_"

    signal showTooltip(string text)
    signal hideTooltip()

    readonly property int sessionState: session ? session.state : 0
    readonly property bool executiveCall: call !== null && call.executiveName.length > 0

    // A window action of the session (Transfer, Conference, Park), when the handler has one. The
    // session's window may come after the row: asked again as the session or its call changes.
    function windowAction(type, sessionState, state) {
        if (!menus || !session || typeof menus.getCommsWindowAction !== "function")
            return null
        return menus.getCommsWindowAction(session, type)
    }
    function configured(actionId) {
        return menus !== null && menus.getButtonEnabled(actionId)
    }

    spacing: 3

    component CallButton: Button {
        property string tip: ""
        property string letter: ""
        keyboardFocusable: true
        width: 20
        height: 30
        helper: callButtons.helper
        color: "transparent"
        activeColor: K.Style.colors.blackBackground
        activeOpacity: 0.1
        hoverColor: K.Style.colors.blackBackground
        hoverOpacity: 0.1
        useHoverBackground: true
        label.text: helper !== null && helper.checkResource(image_base + "_normal.png") ? "" : letter
        label.font.pixelSize: 10
        onEntered: callButtons.showTooltip(tip)
        onExited: callButtons.hideTooltip()
    }

    CallButton {
        objectName: "endButton"
        image_base: callButtons.imageBase + (callButtons.deskphone ? "end_deskphone" : "end")
        enabled: callButtons.callState !== K.Call.NotInACall
        tip: qsTr("Hang Up")
        letter: "\u2715"
        onClicked: {
            callButtons.hideTooltip()
            callButtons.call.close()
        }
    }
    CallButton {
        objectName: "muteButton"
        readonly property bool muted: callButtons.call !== null && callButtons.call.microphoneMuted
        image_base: callButtons.imageBase + "mute"
        enabled: callButtons.callState === K.Call.InACall && !callButtons.deskphone
        active: muted
        tip: muted ? qsTr("Unmute Microphone") : qsTr("Mute Microphone")
        letter: "M"
        onClicked: muted ? callButtons.call.unmuteMicrophone() : callButtons.call.muteMicrophone()
    }
    CallButton {
        objectName: "holdButton"
        readonly property bool held: callButtons.callState === K.Call.OnHold
        image_base: callButtons.imageBase + "hold"
        enabled: callButtons.callState === K.Call.InACall || held
        active: held
        tip: held ? qsTr("Unhold") : qsTr("Hold")
        letter: "H"
        onClicked: held ? callButtons.call.resume() : callButtons.call.hold()
    }
    CallButton {
        objectName: "transferButton"
        readonly property QtObject action: callButtons.windowAction(4, callButtons.sessionState, callButtons.callState)
        image_base: callButtons.imageBase + "transfer"
        visible: callButtons.configured(4)
        enabled: action !== null && action.enabled
        tip: qsTr("Click to Transfer Call")
        letter: "T"
        onClicked: {
            // An executive's call goes to one of the executives.
            if (callButtons.executiveCall)
                callButtons.menus.showExecutiveCallTransferMenu(callButtons.session)
            else
                action.trigger()
        }
    }
    CallButton {
        objectName: "conferenceButton"
        readonly property QtObject action: callButtons.windowAction(6, callButtons.sessionState, callButtons.callState)
        image_base: callButtons.imageBase + "conference"
        visible: callButtons.configured(6)
        enabled: action !== null && action.enabled
        tip: qsTr("Add People")
        letter: "+"
        onClicked: action.trigger()
    }
    CallButton {
        objectName: "parkButton"
        readonly property QtObject action: callButtons.windowAction(7, callButtons.sessionState, callButtons.callState)
        image_base: callButtons.imageBase + "park"
        visible: callButtons.configured(7)
        enabled: action !== null && action.enabled
        tip: qsTr("Click to Park Call")
        letter: "P"
        onClicked: action.trigger()
    }
}
