import QtQuick 2.15
import Kalvos 1.0 as K

// The voice-mail line above the history tabs: how many new messages wait; a press calls the
// voice-mail box.
Rectangle {
    id: info

    // New voice messages on the server.
    property int messagesCount: 0
    // Whether the history pane is the one shown.
    property bool historyShown: false

    signal checkVoiceMails

    height: 34
    opacity: historyShown ? 1 : 0
    color: messagesCount !== 0 ? (mouseArea.containsMouse ? K.Style.colors.activeBackground
                                                          : K.Style.colors.darkBackground)
                               : K.Style.colors.lightBackground

    Behavior on opacity {
        NumberAnimation { duration: 250 }
    }

    Column {
        anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }

        Text {
            objectName: "title"
            text: qsTr("Voice Mail")
            font { pixelSize: 12; bold: true }
            color: info.messagesCount !== 0 ? K.Style.colors.whiteText : K.Style.colors.blackText
        }
        Text {
            objectName: "count"
            text: info.messagesCount !== 0 ? qsTr("New messages: %1").arg(info.messagesCount) : qsTr("No new messages")
            font.pixelSize: 11
            color: info.messagesCount !== 0 ? K.Style.colors.whiteText : K.Style.colors.blackText
        }
    }

    MouseArea {
        id: mouseArea

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPressed: info.checkVoiceMails()
    }
}
