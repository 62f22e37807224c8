import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z
import windows.CommunicationsWindow.Call 1.0
import windows.CommunicationsWindow.Footer 1.0

// The communications window's footer (rootWindow is the window): the communication buttons, the
// share panel button, the call's state and time, and the call controls.
Rectangle {
    id: footer
    objectName: "footer"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property QtObject call: session ? session.call : null
    readonly property int callState: call ? call.state : K.Call.NotInACall
    readonly property bool ivqCall: call !== null && (call.type === K.Call.Ivq || call.type === K.Call.IvqConference)
    readonly property bool videoCall: call !== null && (call.type === K.Call.Video || call.type === K.Call.VideoConference
                                                        || call.type === K.Call.VideoShareSending
                                                        || call.type === K.Call.VideoShareReceiving)
    readonly property QtObject webcollab: session ? session.webcollab : null
    // The session's desktop share: under way in any state but none.
    readonly property bool shareUnderWay: webcollab !== null && webcollab.state !== K.WebcollabBase.None
    readonly property bool viewingShare: webcollab !== null && webcollab.state === K.WebcollabBase.ViewingShare
    readonly property bool chatActive: session !== null && session.chatActive
    readonly property string languageChange: window ? window.languageChangeProperty : ""

    // Called on every resize of the window.
    function parentResized() {
        toolTip.hideToolTip()
    }

    Connections {
        target: footer.window
        function onSizeChanged() {
            footer.parentResized()
        }
    }

    height: 35
    color: zarnStyle.colors.bottomBarBackground

    Row {
        anchors.left: parent.left
        height: parent.height

        Toolbar {
            objectName: "footerToolbar"
            model: footer.window ? footer.window.actionsProvider : null
            provider: footer.window ? footer.window.actionsProvider : null
            helper: qmlHelper
            buttonSize: footer.height
            callState: footer.callState
            ivqCall: footer.ivqCall
            videoCall: footer.videoCall
            chatActive: footer.chatActive
            webcollabActive: footer.shareUnderWay
            secondCallUnderWay: footer.session !== null && footer.session.hasAssociatedSecondCall === true
            newMessageCount: footer.window ? footer.window.newMessageCount : 0
            onCloseCall: footer.call.close()
            onCloseChat: footer.session.closeChat()
            onCloseWebcollab: footer.session.closeWebcollab()
            onParkCall: {
                var strip = rootWindow.notificationswidget
                if (strip)
                    strip.callParkTriggered()
            }
            onSendFile: rootWindow.openFileSelectDialog()
            onShowTooltip: text => toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }

        SharePanelButton {
            objectName: "sharePanelButton"
            width: footer.height
            height: footer.height
            helper: qmlHelper
            dxvHandler: footer.session ? footer.session.dxvHandler : null
            groupSession: footer.session !== null && footer.session.isGroup === true
            viewingShare: footer.viewingShare
            shareRunning: footer.shareUnderWay
            panelVisible: footer.window !== null && footer.window.sharePanelVisible
            onPanelToggled: (visible, leftPaneFollows) => {
                toolTip.hideToolTip()
                rootWindow.sharePanelVisible = visible
                if (leftPaneFollows)
                    rootWindow.leftPaneVisible = visible
            }
            onEntered: toolTip.showToolTip(qmlHelper.getSharePanelTooltip(rootWindow.sharePanelVisible, enabled, viewingShare))
            onExited: toolTip.hideToolTip()
        }
    }

    Column {
        anchors.right: buttons.left
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter

        CallInfo {
            objectName: "callInfo"
            anchors.right: parent.right
            callState: footer.callState
            recording: footer.call !== null && footer.call.callRecordingState === K.Call.CRS_RECORDING
            timerText: footer.call !== null ? qmlHelper.formatActiveCommsEntryTime(footer.call.timer) : ""
            stateText: footer.call !== null && footer.window && footer.window.commsSessionUiHelper
                       ? footer.window.commsSessionUiHelper.getCallStateText(footer.callState) + footer.languageChange : ""
            helper: qmlHelper
            onShowTooltip: text => toolTip.showToolTip(text)
            onHideTooltip: toolTip.hideToolTip()
        }

        Row {
            objectName: "chatRecordingRow"
            anchors.right: parent.right
            spacing: 5
            visible: footer.chatActive && footer.session.chatRecordingEnabled === true

            RecordingIndicator {
                anchors.verticalCenter: parent.verticalCenter
                helper: qmlHelper
                text: qsTr("This chat conversation is being recorded.")
                onShowTooltip: text => toolTip.showToolTip(text)
                onHideTooltip: toolTip.hideToolTip()
            }
            Text {
                textFormat: Text.PlainText
                font.family: zarnStyle.fontFamily
                font.pixelSize: 10
                color: zarnStyle.colors.darkText
                text: qsTr("Chat") + footer.languageChange
            }
        }
    }

    FooterButtons {
        id: buttons
        objectName: "footerButtons"
        anchors.right: parent.right
        height: parent.height
        helper: qmlHelper
        buttonSize: footer.height
        hasCall: footer.call !== null
        callState: footer.callState
        soundControlsEnabled: footer.call !== null && footer.call.enableSoundControls === true
        microphoneMuted: footer.call !== null && footer.call.microphoneMuted
        optionsMenuVisible: footer.window !== null && footer.window.optionsMenuVisible
        dialpadVisible: footer.window !== null && footer.window.dialpadVisible
        volumeHelper: typeof mediaVolumeHelper !== "undefined" ? mediaVolumeHelper : null
        traceText: "Microphone button: session " + (footer.session ? footer.session.id : "none")
        onOptionsClicked: rootWindow.showOptionsMenu()
        onMuteClicked: mute => {
            if (mute)
                footer.call.muteMicrophone()
            else
                footer.call.unmuteMicrophone()
        }
        onDialpadToggled: visible => rootWindow.dialpadVisible = visible
        onShowTooltip: text => toolTip.showToolTip(text)
        onHideTooltip: toolTip.hideToolTip()
    }

    Z.ToolTip {
        id: toolTip
        objectName: "footerToolTip"
    }
}
