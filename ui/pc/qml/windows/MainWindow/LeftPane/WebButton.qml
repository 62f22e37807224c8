import QtQuick 2.15

// The provider's web button. An in-window page opens the web view; a direct link to elsewhere, or a
// link of our own scheme, is only handed on (the web view's webButtonClicked()). The handler and
// its UI helper may be missing: the button is then disabled, and a session that had the web view
// last starts on the default view.
ViewButton {
    id: webButton

    readonly property QtObject handler: pane && pane.mainWindow ? pane.mainWindow.webButtonHandler : null
    readonly property QtObject uiHelper: pane && pane.mainWindow ? pane.mainWindow.webButtonUiHelper : null
    readonly property bool ready: handler !== null && handler.isReady && !handler.error
    readonly property bool ownLink: uiHelper !== null && handler !== null && uiHelper.isZarn(handler.url)
    readonly property bool directLink: handler !== null && handler.direct
                                       && (!handler.targetMain
                                           || (uiHelper !== null && !uiHelper.delegatesLocallyAllowed(handler.url)))

    // The default view instead of this one.
    function fallBack() {
        var buttons = pane.buttons
        var name = buttons.getConfDefaultButtonAsString()
        var type = name === "" || name === "web-button" ? 0 : buttons.confNameToButtonType(name)
        pane.selectView(type)
    }

    buttonEnabled: ready
    takesLeftClick: true
    active: pane !== null && pane.activeView === viewName && handler !== null && !handler.error
    toolTip: handler === null ? "" : (handler.tooltip !== "" ? handler.tooltip
                                                            : (uiHelper ? uiHelper.getTooltip(handler.error) : ""))
    onLeftClicked: {
        pane.webButtonClicked()
        if (!directLink && !ownLink)
            pane.selectView(buttonType)
    }

    Component.onCompleted: {
        if (!pane || !pane.buttons || pane.buttons.lastActiveView !== buttonType)
            return
        if (handler !== null && (directLink || ownLink)) {
            if (uiHelper !== null)
                uiHelper.openLink(handler.url, handler.targetMain)
            fallBack()
        } else if (handler === null || handler.error) {
            fallBack()
        }
    }
}
