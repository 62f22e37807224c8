import QtQuick 2.15

// The history periods and the conversation page. The page scrolls itself and stays at its end
// while the reader is there (new content, a new size); this view moves it a third of each wheel
// turn and while a selection is dragged beyond its edges, and learns where it is only when a
// scroll comes to rest. The page is made only while there is a chat.
Item {
    id: conversation

    property QtObject window: null
    property QtObject messageModel: null
    property bool hasChat: false
    // The chat model's message ages by key, or null.
    property var ages: null
    // Where dragging a selection down starts to scroll, from the top of the pane.
    property real lowerScrollLine: height
    property string languageChange: ""
    property bool pageShown: false
    property bool scrolledToBottom: true
    readonly property Item page: pageLoader.item

    signal pressed()

    // Whether the page offers the scrolling this view drives.
    function pageScrolls() {
        return page !== null && typeof page.scrollBy === "function"
    }

    // Where the page comes to rest, it says (scrollEnded).
    function wheelBy(angleDelta) {
        page.scrollBy(-angleDelta / 3)
    }

    // One tick of the selection drag: y is the pointer in this view, pressY where the button went down.
    function selectionTick(y, pressY) {
        if (!pageScrolls())
            return
        if (y > pressY) {
            if (y > lowerScrollLine)
                page.scrollBy(Math.max(5, (y - lowerScrollLine) / 10))
        } else if (y < 30) {
            page.scrollBy(-Math.max(5, (30 - y) / 10))
        }
    }

    Timer {
        objectName: "pageRevealTimer"
        interval: 500
        running: true
        onTriggered: conversation.pageShown = true
    }

    HistorySelection {
        id: historySelection
        objectName: "historySelection"
        width: parent.width
        visible: conversation.hasChat
        ages: conversation.ages
        languageChange: conversation.languageChange
        onPeriodChosen: age => {
            if (conversation.messageModel)
                conversation.messageModel.updateMessagesFrom(age)
        }
    }

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.top: historySelection.visible ? historySelection.bottom : parent.top
        anchors.bottom: parent.bottom
        width: parent.width
        opacity: conversation.pageShown ? 1.0 : 0.01
        active: conversation.hasChat
        source: "qrc:/windows/CommunicationsWindow/ChatPage/ChatPage.qml"
        onLoaded: item.messageModel = Qt.binding(function() { return conversation.messageModel })
    }

    Connections {
        target: conversation.page
        ignoreUnknownSignals: true
        function onScrollEnded() {
            conversation.scrolledToBottom = conversation.page.atEnd
        }
        function onMouseReleased() {
            selectionScroll.stop()
        }
        function onProhibitedExtensionsClicked() {
            if (conversation.window)
                conversation.window.showProhibitedExtensionsClicked()
        }
    }

    MouseArea {
        id: pageMouse
        objectName: "pageMouse"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property real pressY: 0

        // A page that scrolls by itself takes the wheel.
        onWheel: {
            if (conversation.pageScrolls())
                conversation.wheelBy(wheel.angleDelta.y)
            else
                wheel.accepted = false
        }
        // The press still reaches the page.
        onPressed: {
            conversation.pressed()
            pressY = mouse.y
            // Only a page that tells when the button goes up can be followed.
            selectionScroll.running = conversation.pageScrolls() && conversation.page.scrollable === true
                                      && typeof conversation.page.mouseReleased === "function"
            mouse.accepted = false
        }
    }

    Timer {
        id: selectionScroll
        objectName: "selectionScrollTimer"
        interval: 30
        repeat: true
        onTriggered: {
            if (!conversation.window || !conversation.page) {
                running = false
                return
            }
            var pointer = conversation.mapFromGlobal(conversation.window.mousePos.x, conversation.window.mousePos.y)
            conversation.selectionTick(pointer.y, pageMouse.pressY)
        }
    }
}
