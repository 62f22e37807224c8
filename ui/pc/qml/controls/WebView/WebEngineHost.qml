import QtQuick 2.15
import QtQuick.Window 2.15
import QtWebChannel 1.15
import QtWebEngine 1.10

// The engine behind the program's web view item (WebView2). It only relays: the item's page object
// decides every navigation and new window and says when the window objects are published.
WebEngineView {
    id: view

    // The item's QDeclarativeWebPage; set before the view completes.
    property QtObject page
    readonly property alias channel: channel
    // The item's renderingEnabled: off, the page is not drawn (and reads as hidden).
    property bool rendering: true

    // The item sizes the view: its own size, or the preferred size it is given.
    // Hidden with the view it is drawn in (its window, or a pane the window does not show): the engine
    // draws a page it thinks seen at every frame, also when nothing on it changes.
    visible: rendering && Window.visibility !== Window.Hidden
    // The item's settings apply on top; plug-ins stay off there too.
    settings.pluginsEnabled: false
    webChannel: page && page.channelPublished ? channel : null
    userScripts: page && page.channelPublished ? [channelScript] : []

    WebChannel {
        id: channel
    }

    WebEngineScript {
        id: channelScript
        name: "windowObjects"
        sourceCode: view.page ? view.page.channelScript : ""
        injectionPoint: WebEngineScript.DocumentCreation
        worldId: WebEngineScript.MainWorld
    }

    onNavigationRequested: {
        var accepted = page.acceptNavigation(request.url, request.navigationType, request.isMainFrame);
        request.action = accepted ? WebEngineNavigationRequest.AcceptRequest : WebEngineNavigationRequest.IgnoreRequest;
    }
    // Never opened here: the item hands the address on.
    onNewViewRequested: page.onNewViewRequested(request.requestedUrl)
    onUrlChanged: page.onUrlCommitted(url)
    onLoadingChanged: page.onLoadingChanged(loadRequest.status, loadRequest.errorCode)
    onLoadProgressChanged: page.onLoadProgress(loadProgress)
    onJavaScriptDialogRequested: {
        request.accepted = true;
        if (request.type === JavaScriptDialogRequest.DialogTypeAlert) {
            page.onAlert(request.message);
            request.dialogAccept();
        } else {
            request.dialogReject();
        }
    }
    onFileDialogRequested: {
        request.accepted = true;
        request.dialogReject();
    }
    // The page's own menu offers copying and selecting only.
    onContextMenuRequested: {
        request.accepted = true;
        page.onContextMenu((request.editFlags & ContextMenuRequest.CanCopy) !== 0, (request.editFlags & ContextMenuRequest.CanSelectAll) !== 0);
    }

    // Runs one of the engine's actions by name ("Copy", "SelectAll", ...).
    function trigger(name) {
        triggerWebAction(WebEngineView[name]);
    }

    // The view takes no drops, neither files nor text: what the user drags stays with the scene.
    DropArea {
        anchors.fill: parent
        z: 1
        onDropped: drop.accepted = false
    }

    // The wheel belongs to the QML around the item; clicks pass through to the page.
    MouseArea {
        anchors.fill: parent
        // Above the engine's own item, which it adds once the page renders.
        z: 1
        acceptedButtons: Qt.NoButton
        onWheel: {
            var vertical = wheel.angleDelta.y !== 0;
            view.page.onWheel(vertical ? wheel.angleDelta.y : wheel.angleDelta.x, vertical ? Qt.Vertical : Qt.Horizontal);
            wheel.accepted = true;
        }
    }
}
