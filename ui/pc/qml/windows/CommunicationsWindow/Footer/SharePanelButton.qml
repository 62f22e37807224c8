import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// Opens and closes the share panel of a session with the second share back end.
Button {
    id: shareButton

    // The back end (isSessionOwner, isParticipantShareAvailable, isParticipantShareEnabled); the
    // button shows only with one.
    property QtObject dxvHandler: null
    property bool groupSession: false
    property bool viewingShare: false
    property bool shareRunning: false
    property bool panelVisible: false

    readonly property bool available: dxvHandler !== null
                                      && (dxvHandler.isSessionOwner || dxvHandler.isParticipantShareAvailable)
    readonly property bool panelEnabled: available && (dxvHandler.isSessionOwner || dxvHandler.isParticipantShareEnabled)
    readonly property bool operational: groupSession ? panelEnabled : available

    // The new value of the share panel, and whether the left pane follows it.
    signal panelToggled(bool visible, bool leftPaneFollows)

    visible: dxvHandler !== null
    keyboardFocusable: true
    image_base: "qrc:/windows/MainWindow/webcollab"
    enabled: operational && !viewingShare
    active: (panelVisible && operational) || viewingShare
    useActive: true
    disabledOpacity: 0.4
    hoverColor: K.Style.colors.bottomBarHoverButtonBackground
    activeColor: K.Style.colors.bottomBarActiveButtonBackground
    useHoverBackground: true

    onClicked: panelToggled(!active, !groupSession && !shareRunning)
}
