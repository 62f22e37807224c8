import QtQuick 2.15
import windows.CommunicationsWindow.LeftPane 1.0

// The "Chat" section header of the left pane (rootWindow is the window): it folds the session's chat.
Item {
    id: chatHeader
    objectName: "chatHeader"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property bool open: session !== null && session.chatActive
    readonly property string languageChange: window ? window.languageChangeProperty : ""
    readonly property int paneHeight: visible ? header.height : 0

    function applyHeight() {
        rootView.minimumHeight = paneHeight
        rootView.maximumHeight = paneHeight
    }

    onPaneHeightChanged: applyHeight()
    Component.onCompleted: applyHeight()

    Header {
        id: header
        objectName: "chatSectionHeader"
        width: parent.width
        text: qsTr("Chat") + chatHeader.languageChange
        open: chatHeader.open
        onHeaderClicked: {
            if (chatHeader.session)
                chatHeader.session.chatActive = !chatHeader.open
        }
    }
}
