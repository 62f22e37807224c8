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

    // The page's "Read more..." about file types that may not be sent.
    signal prohibitedExtensionsClicked()

    // The pane hands the model's signals on to these.
    function addMessage(messageHtml, prepend) {
        page.invokeJavaScript("addMessage", [String(messageHtml), prepend === true]);
    }
    function contactNameChanged(contactId, newName) {
        page.invokeJavaScript("changeName", [String(contactId), String(newName)]);
    }
    function ftStateChanged(id, innerHtml) {
        page.invokeJavaScript("updateFt", [String(id), String(innerHtml)]);
    }
    function ftProgressChanged(id, percent, bytes) {
        page.invokeJavaScript("setFtProgress", [String(id), Number(percent), String(bytes)]);
    }
    function messageChanged(id, html) {
        page.invokeJavaScript("updateMessage", [String(id), String(html)]);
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
            page.evaluateJavaScript("pageGeneration()", function(generation) {
                if (model && model === chatPage.messageModel && typeof generation === "number")
                    model.pageLoadFinished(generation);
            });
        }
        onWheel: function(delta, orientation) {
            // Numbers only reach the page's script.
            var step = Math.round(-Number(delta) / 3);
            if (orientation === Qt.Vertical)
                page.evaluateJavaScript("window.scrollBy(0, " + step + ");");
            else
                page.evaluateJavaScript("window.scrollBy(" + step + ", 0);");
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
