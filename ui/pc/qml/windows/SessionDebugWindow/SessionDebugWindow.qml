import QtQuick 2.15
import Kalvos 1.0 as K

// The session debug window: how many sub-sessions the session has and one row for each, with its
// type, state and host and a button that stops or starts it; below, the SIP sub-session's protocol
// log, its secrets redacted by the back end, as plain text.
Rectangle {
    id: root

    readonly property var sessionModel: rootWindow ? rootWindow.sessionModel : null

    width: 480
    height: 140
    color: K.Style.colors.whiteBackground

    Text {
        id: count

        objectName: "sessionsCount"
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        font.family: K.Style.fontFamily
        font.pixelSize: 12
        font.bold: true
        color: K.Style.colors.blackText
        text: qsTr("Sessions: ") + list.count
    }

    ListView {
        id: list

        objectName: "subSessions"
        anchors.top: count.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: log.visible ? log.top : parent.bottom
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        clip: true
        spacing: 4
        model: root.sessionModel
        delegate: SubSessionRow {
            width: list.width
            subSession: model.subSession
        }
    }

    ListView {
        id: log

        objectName: "protocolLog"
        visible: count > 0
        height: visible ? root.height * 2 / 3 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        anchors.bottomMargin: 6
        clip: true
        model: rootWindow ? rootWindow.protocolLog : []
        delegate: Text {
            width: log.width
            font.family: "monospace"
            font.pixelSize: 11
            color: K.Style.colors.blackText
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            text: modelData
        }
    }
}
