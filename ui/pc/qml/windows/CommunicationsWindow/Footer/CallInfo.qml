import QtQuick 2.15
import Kalvos 1.0 as K
import windows.CommunicationsWindow.Call 1.0

// The call's state in the footer: a recording mark and the call's time, or what the call is doing.
Row {
    id: callInfo

    property int callState: K.Call.NotInACall
    property bool recording: false
    // The time shown while connected ("0:42").
    property string timerText: ""
    // What the call is doing in any other state ("Calling", "On Hold", ...).
    property string stateText: ""
    property K.QmlHelper helper: null

    signal showTooltip(string text)
    signal hideTooltip()

    spacing: 5
    visible: callState !== K.Call.NotInACall

    RecordingIndicator {
        objectName: "callRecordingIndicator"
        anchors.verticalCenter: parent.verticalCenter
        visible: callInfo.recording
        helper: callInfo.helper
        text: qsTr("This call is being recorded.")
        onShowTooltip: text => callInfo.showTooltip(text)
        onHideTooltip: callInfo.hideTooltip()
    }
    Text {
        objectName: "callInfoText"
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: 10
        color: K.Style.colors.darkText
        text: callInfo.callState === K.Call.InACall || callInfo.callState === K.Call.UpdatingVideo
              ? callInfo.timerText : callInfo.stateText
    }
}
