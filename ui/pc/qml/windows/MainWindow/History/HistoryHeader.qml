import QtQuick 2.15
import Kalvos 1.0 as K

// Above the history list: the voice-mail line, the tab strip and a divider. Neither line takes
// room while it is not shown.
Item {
    id: header

    required property QtObject mainWindow
    required property K.QmlHelper helper
    property QtObject timeline: null
    // New voice messages on the server, for the voice-mail line.
    property int voiceMailCount: 0

    signal showTooltip(string text)
    signal hideTooltip

    readonly property bool voiceMailLineShown: mainWindow.configXml !== null && mainWindow.configXml.voiceMailEnabled
                                               && !mainWindow.configXml.visualVoiceMailEnabled

    height: column.height

    Column {
        id: column
        width: header.width

        VoiceMailInfo {
            id: voiceMailInfo
            objectName: "voiceMailInfo"
            width: parent.width
            visible: header.voiceMailLineShown
            height: visible ? 34 : 0
            messagesCount: header.voiceMailCount
            historyShown: header.visible
            onCheckVoiceMails: header.mainWindow.checkVoiceMails()
        }
        TimelineSelection {
            id: tabs
            objectName: "timelineSelection"
            width: parent.width
            mainWindow: header.mainWindow
            timeline: header.timeline
            helper: header.helper
            onShowTooltip: text => header.showTooltip(text)
            onHideTooltip: header.hideTooltip()
        }
        Rectangle {
            width: parent.width
            height: 1
            color: K.Style.colors.lightDivider
        }
    }
}
