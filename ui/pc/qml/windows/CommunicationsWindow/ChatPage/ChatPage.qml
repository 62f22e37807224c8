import QtQuick 2.15
import Kalvos 1.0 as K

// The conversation page of a chat pane: the model's HTML in the program's web view, with the
// model's bridge published as window.qml. What the model hands over later goes into the page as
// arguments of the page's own functions, never as script text. Fragments wait in the model until
// it learns that the page of its current content has loaded.
Item {
    id: chatPage

    // The window's Models::Chat::MessageModel; null while the session has no chat.
    property QtObject messageModel: null
    // The reader is at the end of the conversation; the conversation is taller than the view.
    readonly property bool atEnd: scroll.atEnd
    readonly property bool scrollable: scroll.scrollable

    // The page's "Read more..." about file types that may not be sent.
    signal prohibitedExtensionsClicked()
    // After every change of the page's content, once the scroll state above is up to date.
    signal contentChanged()
    // A mouse button went up over the page.
    signal mouseReleased()

    // The pane hands the model's signals on to these.
    function addMessage(messageHtml, prepend) {
        call("addMessage", [String(messageHtml), prepend === true]);
    }
    function contactNameChanged(contactId, newName) {
        call("changeName", [String(contactId), String(newName)]);
    }
    function ftStateChanged(id, innerHtml) {
        call("updateFt", [String(id), String(innerHtml)]);
    }
    function ftProgressChanged(id, percent, bytes) {
        call("setFtProgress", [String(id), Number(percent), String(bytes)]);
    }
    function messageChanged(id, html) {
        call("updateMessage", [String(id), String(html)]);
    }

    function scrollBy(dy) {
        call("scrollPageBy", [Math.round(Number(dy) || 0)]);
    }
    function scrollToEnd() {
        call("scrollToEnd", []);
    }
    function copy() {
        page.copy.trigger();
    }
    function selectAll() {
        page.selectAll.trigger();
    }

    function call(name, values) {
        if (page.invokeJavaScript(name, values))
            scroll.restart();
    }

    // Reads the page's scroll state once a burst of changes has been drawn: reading it at once
    // would make the page lay itself out for every change.
    Timer {
        id: scroll

        property bool atEnd: true
        property bool scrollable: false

        interval: 50
        onTriggered: refresh()

        function refresh() {
            page.evaluateJavaScript("typeof scrollState === \"function\" ? scrollState() : null", function(state) {
                if (state && typeof state === "object") {
                    scroll.atEnd = state.atEnd === true;
                    scroll.scrollable = state.scrollable === true;
                }
                chatPage.contentChanged();
            });
        }
    }

    K.WebView2 {
        id: page
        objectName: "chatPage"
        anchors.fill: parent
        html: chatPage.messageModel ? chatPage.messageModel.htmlContent : ""
        javaScriptWindowObjects: chatPage.messageModel ? [chatPage.messageModel.bridge] : []
        onLoadFinished: {
            // The finished load may already be an older content's: the page says which one it holds.
            var model = chatPage.messageModel;
            page.evaluateJavaScript("scrollToEnd(); pageGeneration()", function(generation) {
                if (model && model === chatPage.messageModel && typeof generation === "number")
                    model.pageLoadFinished(generation);
            });
            scroll.restart();
        }
        onMouseReleased: chatPage.mouseReleased()
        onWheel: function(delta, orientation) {
            if (orientation === Qt.Vertical)
                chatPage.scrollBy(-Number(delta) / 3);
        }
    }

    Connections {
        target: chatPage.messageModel
        // The window hands on the other signals; a failed delivery only this page shows.
        function onMessageChanged(id, html) {
            chatPage.messageChanged(id, html);
        }
        function onProhibitedExtensionsRequested() {
            chatPage.prohibitedExtensionsClicked();
        }
    }
}
