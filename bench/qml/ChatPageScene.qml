import QtQuick 2.15
import windows.CommunicationsWindow.ChatPage 1.0

// The chat page alone, as a chat pane holds it.
Item {
    width: 600
    height: 500

    ChatPage {
        objectName: "chat"
        anchors.fill: parent
        messageModel: chatModel
    }
}
