import QtQuick 2.15
import windows.CommunicationsWindow.LeftPane 1.0

// The "Video" section header of the left pane (rootWindow is the window): it folds the video panel.
Item {
    id: videoHeader
    objectName: "videoHeader"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property bool open: window !== null && window.videoPanelVisible
    readonly property string languageChange: window ? window.languageChangeProperty : ""
    readonly property int paneHeight: visible ? header.height + (open ? 0 : line.height) : 0

    function applyHeight() {
        rootView.minimumHeight = paneHeight
        rootView.maximumHeight = paneHeight
    }

    onPaneHeightChanged: applyHeight()
    Component.onCompleted: applyHeight()

    Header {
        id: header
        objectName: "videoSectionHeader"
        width: parent.width
        text: qsTr("Video") + videoHeader.languageChange
        open: videoHeader.open
        onHeaderClicked: rootWindow.videoPanelVisible = !videoHeader.open
    }

    // While folded a line closes the section.
    Rectangle {
        id: line
        anchors.top: header.bottom
        width: parent.width
        height: 2
        visible: !videoHeader.open
        color: zarnStyle.colors.whiteBackground
    }
}
