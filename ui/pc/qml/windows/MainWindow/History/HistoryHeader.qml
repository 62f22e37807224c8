import QtQuick 2.15
import Kalvos 1.0 as K

// Above the history list: the voice-mail line, the tab strip and a divider. Both lines are
// loaded from their own files and take no room while there is none.
Item {
    id: header

    required property QtObject mainWindow
    required property K.QmlHelper helper

    readonly property bool voiceMailLineShown: mainWindow.configXml !== null && mainWindow.configXml.voiceMailEnabled
                                               && !mainWindow.configXml.visualVoiceMailEnabled

    height: column.height

    Column {
        id: column
        width: header.width

        Loader {
            id: voiceMailInfo
            objectName: "voiceMailInfo"
            width: parent.width
            height: active && status === Loader.Ready ? 34 : 0
            active: header.voiceMailLineShown
                    && header.helper.checkResource("qrc:/windows/MainWindow/History/VoiceMailInfo.qml")
            source: active ? "VoiceMailInfo.qml" : ""
        }
        Loader {
            id: tabs
            objectName: "timelineTabs"
            width: parent.width
            height: status === Loader.Ready && item.visible ? 27 : 0
            active: header.helper.checkResource("qrc:/windows/MainWindow/History/TimelineSelection.qml")
            source: active ? "TimelineSelection.qml" : ""
        }
        Rectangle {
            width: parent.width
            height: 1
            color: K.Style.colors.lightDivider
        }
    }
}
