import QtQuick 2.15
import Kalvos 1.0 as K

// The page the web-link pane shows: the helper's address, loaded only while shown and only when it
// is a web address. Links inside navigate the view; everything else goes through the program. The
// view hands the wheel to its scene: the page scrolls by a third of each turn.
Rectangle {
    id: pane

    property QtObject helper: null
    readonly property string url: helper ? helper.url : ""

    color: K.Style.colors.whiteBackground

    K.WebView2 {
        id: page
        objectName: "webButtonPage"
        anchors.fill: parent
        pressGrabTime: 0
        dontDelegate: true
        url: pane.visible && /^https?:\/\/./i.test(pane.url) ? pane.url : ""
        onWheel: function(delta, orientation) {
            // Numbers only reach the page's script.
            var step = Math.round(-Number(delta) / 3)
            if (orientation === Qt.Vertical)
                page.evaluateJavaScript("window.scrollBy(0, " + step + ");")
            else
                page.evaluateJavaScript("window.scrollBy(" + step + ", 0);")
        }
    }
}
