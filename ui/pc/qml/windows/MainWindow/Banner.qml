import QtQuick 2.15
import Kalvos 1.0 as K

// The provider's banner page under the bottom bar, as high as configured. It shows once the page
// has loaded; until then a plain strip stands in, and after a failed load the strip offers to load
// it again. Only web addresses are loaded.
Item {
    id: banner

    // From the session's configuration snapshot.
    property bool bannerEnabled: false
    property string bannerUrl: ""
    property int bannerHeight: 0
    readonly property bool shown: bannerEnabled && bannerHeight > 0 && /^https?:\/\/./i.test(bannerUrl)
    property bool loaded: false
    property bool failed: false

    height: shown ? bannerHeight : 0

    Loader {
        id: pageLoader
        objectName: "bannerLoader"
        anchors.fill: parent
        active: banner.shown
        sourceComponent: Item {
            K.WebView2 {
                id: page
                objectName: "bannerPage"
                anchors.fill: parent
                visible: banner.loaded
                url: banner.bannerUrl
                onLoadFinished: {
                    banner.failed = false
                    banner.loaded = true
                }
                onLoadFailed: {
                    banner.loaded = false
                    banner.failed = true
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: page.showMenu()
                }
            }
            Rectangle {
                objectName: "bannerPlaceholder"
                anchors.fill: parent
                visible: !banner.loaded
                color: K.Style.colors.bottomBarBackground

                Text {
                    objectName: "bannerFailedText"
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    visible: banner.failed
                    textFormat: Text.PlainText
                    text: qsTr("Failed to load banner, click here to refresh")
                    font.pixelSize: 12
                    font.family: K.Style.fontFamily
                    color: K.Style.colors.whiteText
                }
                MouseArea {
                    objectName: "bannerRefreshArea"
                    anchors.fill: parent
                    enabled: banner.failed
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: function(mouse) {
                        if (mouse.button === Qt.RightButton)
                            page.showMenu()
                        else
                            page.refresh()
                    }
                }
            }
        }
    }
}
