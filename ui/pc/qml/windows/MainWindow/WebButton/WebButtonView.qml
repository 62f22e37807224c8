import QtQuick 2.15

// The web-link pane: the provider's page in a web view, or the list of its links. Links open
// through the helper, which keeps the program's own links and everything but web addresses out of
// the view.
Item {
    id: webButtonView
    objectName: "webButtonView"

    // The platform's web-button handler and the main window's helper (Utils::WebButtonUiHelper).
    property QtObject handler: null
    property QtObject helper: null
    property bool showWebView: handler !== null && helper !== null && handler.direct && handler.targetMain
                               && isPaneLink(handler.ConfigurationUrl())

    signal showTooltip(string text)
    signal hideTooltip()

    function isPaneLink(url) {
        return helper.delegatesLocallyAllowed(url) && !helper.isZarn(url)
    }
    // The left pane's button was clicked again, or the pane opened.
    function webButtonClicked() {
        if (!handler || !helper)
            return
        if (!handler.direct) {
            showWebView = false
            return
        }
        var url = handler.ConfigurationUrl()
        var targetMain = handler.targetMain && helper.delegatesLocallyAllowed(url)
        if (helper.isZarn(url) && targetMain)
            showWebView = true
        helper.openLink(url, targetMain)
    }
    Component.onCompleted: webButtonClicked()

    Loader {
        objectName: "webViewLoader"
        anchors.fill: parent
        active: webButtonView.showWebView
        visible: active
        sourceComponent: MainWindowWebView {
            helper: webButtonView.helper
        }
    }
    WebListView {
        objectName: "webListView"
        anchors.fill: parent
        visible: !webButtonView.showWebView
        handler: webButtonView.handler
        onShowTooltip: webButtonView.showTooltip(text)
        onHideTooltip: webButtonView.hideTooltip()
        onLinkChosen: function(url, targetMain) {
            if (targetMain && webButtonView.isPaneLink(url))
                webButtonView.showWebView = true
            webButtonView.helper.openLink(url, targetMain)
        }
    }
}
