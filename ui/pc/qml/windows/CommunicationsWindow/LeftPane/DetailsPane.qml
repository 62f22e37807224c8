import QtQuick 2.15
import windows.CommunicationsWindow.LeftPane 1.0

// The conference's dial-in details in the left pane (rootWindow is the window), folded at first.
// The text is the room's own: read-only, plain.
Item {
    id: detailsPane
    objectName: "detailsPane"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property string languageChange: window ? window.languageChangeProperty : ""
    property string detailsText: ""
    property bool open: false
    readonly property int lineHeight: 2
    readonly property int textBlockHeight: details.height + 6
    readonly property int paneHeight: header.height + (open ? textBlockHeight : 0) + lineHeight

    // The text is asked of the window each time the session's room may have changed.
    function refreshText() {
        detailsText = session !== null && session.myRoomConfNumberDefined === true ? String(rootWindow.getMyRoomInfo()).trim() : ""
    }

    function applyHeight() {
        rootView.minimumHeight = Math.round(height)
        rootView.maximumHeight = Math.round(height)
    }

    function applyPreferredSize() {
        var width = rootView.preferredMinSize.width < 0 ? 0 : rootView.preferredMinSize.width
        var height = visible ? header.height + textBlockHeight + lineHeight : 0
        rootView.preferredMinSize = Qt.size(width, height)
    }

    visible: detailsText !== ""
    height: paneHeight
    clip: true

    Behavior on height {
        NumberAnimation { duration: 250 }
    }

    onHeightChanged: applyHeight()
    onPaneHeightChanged: applyPreferredSize()
    onVisibleChanged: applyPreferredSize()
    Component.onCompleted: {
        refreshText()
        applyHeight()
        applyPreferredSize()
    }

    Connections {
        target: detailsPane.session
        ignoreUnknownSignals: true
        function onRolesChanged() {
            detailsPane.refreshText()
        }
        function onContactChanged() {
            detailsPane.refreshText()
        }
        function onStateChanged() {
            detailsPane.refreshText()
        }
    }

    Header {
        id: header
        objectName: "detailsHeader"
        width: parent.width
        text: qsTr("Dial-in Info") + detailsPane.languageChange
        open: detailsPane.open
        onHeaderClicked: detailsPane.open = !detailsPane.open
    }

    TextEdit {
        id: details
        objectName: "detailsText"
        anchors.top: header.bottom
        anchors.topMargin: 3
        anchors.left: parent.left
        anchors.leftMargin: 17
        anchors.right: parent.right
        anchors.rightMargin: 3
        visible: detailsPane.open
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font.family: zarnStyle.fontFamily
        font.pixelSize: 11
        color: zarnStyle.colors.darkText
        text: detailsPane.detailsText
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: detailsPane.lineHeight
        color: zarnStyle.colors.whiteBackground
    }
}
