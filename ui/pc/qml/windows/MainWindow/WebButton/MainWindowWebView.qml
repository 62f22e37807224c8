import QtQuick 2.15
import Kalvos 1.0 as K

// The page the web-link pane shows: the helper's address, loaded only while shown and only when it
// is a web address. Links inside navigate the view; everything else goes through the program.
Rectangle {
    id: pane

    property QtObject helper: null
    readonly property string url: helper ? helper.url : ""

    color: K.Style.colors.whiteBackground

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, page.contentsSize.width)
        contentHeight: Math.max(height, page.contentsSize.height)

        K.WebView2 {
            id: page
            objectName: "webButtonPage"
            width: flick.width
            height: flick.height
            pressGrabTime: 0
            dontDelegate: true
            url: pane.visible && /^https?:\/\/./i.test(pane.url) ? pane.url : ""
            onWheel: function(delta, orientation) {
                if (orientation === Qt.Vertical)
                    flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY - delta / 3))
                else
                    flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, flick.contentX - delta / 3))
            }
        }
    }
}
