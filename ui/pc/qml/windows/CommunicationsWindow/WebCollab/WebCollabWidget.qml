import QtQuick 2.15
import Kalvos 1.0 as K

// The communications window's share pane (rootWindow is the window): while the session's share is
// watched, one share view sized to the share's shape; the window maximises while a share shows and
// comes back when it stops. A double click toggles full screen.
Rectangle {
    id: pane
    objectName: "webCollabWidget"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property QtObject webcollab: session ? session.webcollab : null
    readonly property int shareState: webcollab ? webcollab.state : K.WebcollabBase.None
    readonly property bool newLibrary: webcollab !== null && webcollab.isUsingNewLibrary === true
    // The first back end's view stays while the share is joined, the second's only while watched.
    readonly property bool viewShown: shareState === K.WebcollabBase.ViewingShare
                                      || (!newLibrary && shareState === K.WebcollabBase.Joined)
    readonly property var viewSize: shareSize(width, height, viewLoader.item ? viewLoader.item.aspectRatio : 0)

    signal doubleClicked()

    // The share's shape in a pane of that size: as wide as the pane when the pane is narrower than
    // the share, as high as the pane when it is flatter. Without a shape the view fills the pane.
    function shareSize(paneWidth, paneHeight, shareRatio) {
        if (!(paneWidth > 0) || !(paneHeight > 0) || !(shareRatio > 0))
            return Qt.size(Math.max(paneWidth, 0), Math.max(paneHeight, 0))
        var areaRatio = paneWidth / paneHeight
        return Qt.size(areaRatio <= shareRatio ? paneWidth : paneHeight * shareRatio,
                       areaRatio >= shareRatio ? paneHeight : paneWidth / shareRatio)
    }

    function resizeView() {
        if (viewLoader.item)
            viewLoader.item.resizeViewShare(Math.floor(width), Math.floor(height))
    }

    function onShareStarted() {
        if (!window)
            return
        window.showOwnVideo = false
        if (!window.fullScreen)
            window.showMaximized()
        if (window.maximized || window.fullScreen)
            resizeView()
    }

    function onShareStopped() {
        if (!window)
            return
        window.showNormal()
        window.showOwnVideo = true
    }

    color: zarnStyle.colors.darkBackground

    onWidthChanged: resizeView()
    onHeightChanged: resizeView()

    Loader {
        id: viewLoader
        objectName: "shareViewLoader"
        anchors.centerIn: parent
        width: pane.viewSize.width
        height: pane.viewSize.height
        clip: true
        active: pane.viewShown
        sourceComponent: pane.newLibrary ? dxvView : firstView
        onLoaded: pane.resizeView()
    }

    Component {
        id: dxvView

        K.ViewShareDxv {
            objectName: "viewShareDxv"
            onShareStarted: pane.onShareStarted()
            onShareStopped: pane.onShareStopped()
            Component.onCompleted: webcollab = pane.webcollab
        }
    }

    Component {
        id: firstView

        K.ViewShare {
            objectName: "viewShare"
            webcollab: pane.webcollab
            onShareStarted: pane.onShareStarted()
            onShareStopped: pane.onShareStopped()
            onEndSession: {
                if (pane.session)
                    pane.session.closeWebcollab()
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onDoubleClicked: {
            pane.doubleClicked()
            if (pane.window)
                pane.window.toggleFullScreen()
        }
    }
}
