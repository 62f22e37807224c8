import QtQuick 2.15
import Kalvos 1.0 as K

// The conversation page of a chat pane: the model's HTML in the program's web view, with the
// model's bridge published as window.qml. What the model hands over later goes into the page as
// arguments of the page's own functions, never as script text. Fragments wait in the model until
// it learns that the page of its current content has loaded. The page keeps itself at the end
// while the reader is there and says where a scroll came to rest; nothing polls it, and nothing
// calls it before its scripts are in.
Item {
    id: chatPage

    // The window's Models::Chat::MessageModel; null while the session has no chat.
    property QtObject messageModel: null
    // The reader is at the end of the conversation; the conversation is taller than the view.
    readonly property bool atEnd: scroll.atEnd
    readonly property bool scrollable: scroll.scrollable
    // The page of the current content has loaded and its scripts are there to call.
    readonly property bool ready: scroll.ready

    // The page's "Read more..." about file types that may not be sent.
    signal prohibitedExtensionsClicked()
    // A scroll came to rest, or the content changed what the scroll state above says.
    signal scrollEnded()
    // A mouse button went up over the page.
    signal mouseReleased()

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

    // A new content for the page already loaded, or for one that takes a content in place
    // already, goes into its list in place: the page runs the calls in order. A page that is
    // loading a document meanwhile loads the new document instead.
    function replaceContent(generation, older, body) {
        if (!scroll.ready && !scroll.replacing) {
            page.html = Qt.binding(function() { return documentOf(chatPage.messageModel); });
            return;
        }
        scroll.ready = false;
        scroll.replacing = true;
        page.invokeJavaScript("replaceContent", [Number(generation), older === true, String(body)]);
        reportLoaded(false);
    }

    function documentOf(model) {
        return model ? model.pageHtml : "";
    }

    // Tells the model which content the page holds now, once its scripts are in; a new document
    // starts at its end.
    function reportLoaded(toEnd) {
        // The page may already hold an older content than the model's: it says which one.
        var model = chatPage.messageModel;
        page.evaluateJavaScript("typeof pageGeneration === \"function\" ? [pageGeneration(), "
                                + (toEnd ? "scrollToEnd(), " : "0, ") + "scrollState()] : null", function(loaded) {
            if (!loaded || typeof loaded[0] !== "number")
                return;
            // Calls wait for the page of the content the model holds now.
            scroll.ready = !model || loaded[0] === model.pageGeneration;
            if (scroll.ready)
                scroll.replacing = false;
            scroll.update(loaded[2]);
            if (model && model === chatPage.messageModel)
                model.pageLoadFinished(loaded[0]);
        });
    }

    // Until the page is in, a call would find none of its functions: the model keeps what it
    // hands over until then, and the page starts at its end by itself.
    function call(name, values) {
        if (scroll.ready)
            page.invokeJavaScript(name, values);
    }

    QtObject {
        id: scroll

        property bool atEnd: true
        property bool scrollable: false
        property bool ready: false
        // A content goes into the list in place and the page has not yet said it holds it.
        property bool replacing: false

        // A new document replaces whatever the page held or was taking in.
        function loading() {
            ready = false;
            replacing = false;
        }

        function update(state) {
            if (!state || typeof state !== "object")
                return;
            atEnd = state.atEnd === true;
            scrollable = state.scrollable === true;
            chatPage.scrollEnded();
        }
    }

    Connections {
        target: chatPage.messageModel ? chatPage.messageModel.bridge : null
        function onScrolled(atEnd, scrollable) {
            scroll.update({"atEnd": atEnd, "scrollable": scrollable});
        }
    }

    K.WebView2 {
        id: page
        objectName: "chatPage"
        anchors.fill: parent
        html: documentOf(chatPage.messageModel)
        javaScriptWindowObjects: chatPage.messageModel ? [chatPage.messageModel.bridge] : []
        onHtmlChanged: scroll.loading()
        onLoadStarted: scroll.loading()
        onLoadFinished: reportLoaded(true)
        onMouseReleased: chatPage.mouseReleased()
        onWheel: function(delta, orientation) {
            if (orientation === Qt.Vertical)
                chatPage.scrollBy(-Number(delta) / 3);
        }
    }

    // What the model hands over goes into the page by the page's own functions.
    Connections {
        target: chatPage.messageModel
        function onEntryAdded(entryHtml, prepend) {
            chatPage.call("addMessage", [String(entryHtml), prepend === true]);
        }
        function onMessageChanged(id, html) {
            chatPage.call("updateMessage", [String(id), String(html)]);
        }
        function onStateChanged(id, innerHtml) {
            chatPage.call("updateFt", [String(id), String(innerHtml)]);
        }
        function onProgressChanged(id, percent, bytes) {
            chatPage.call("setFtProgress", [String(id), Number(percent), String(bytes)]);
        }
        function onContactNameChanged(contactId, newName) {
            chatPage.call("changeName", [String(contactId), String(newName)]);
        }
        function onContentReplaced(generation, older, body) {
            chatPage.replaceContent(generation, older, body);
        }
        function onProhibitedExtensionsRequested() {
            chatPage.prohibitedExtensionsClicked();
        }
    }
}
