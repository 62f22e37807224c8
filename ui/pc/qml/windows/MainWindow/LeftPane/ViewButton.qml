import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// One view button of the left pane: its view is active while the pane area shows it, and a left
// click opens it. The contacts, history, rooms and web buttons build on it and may take the clicks
// themselves (takesLeftClick) or accept the right button.
Item {
    id: viewButton

    // The LeftPane holding the button: what it reads and whom it tells.
    property Item pane: null
    property int buttonType: 0
    property string imageBase: ""
    readonly property string viewName: pane ? pane.viewName(buttonType) : ""
    property bool active: pane !== null && pane.activeView === viewName
    property bool acceptRightClick: false
    property bool takesLeftClick: false
    property alias buttonEnabled: button.enabled
    // The hover text; by default the buttons model's tool tip of the type.
    property string toolTip: pane && pane.buttons ? pane.buttons.getToolTip(buttonType) : ""

    signal leftClicked
    signal rightClicked

    width: 33
    height: 33

    Button {
        id: button
        objectName: "button"

        anchors.fill: parent
        keyboardFocusable: true
        image_base: viewButton.imageBase
        helper: viewButton.pane ? viewButton.pane.helper : null
        useActive: true
        active: viewButton.active
        useHoverBackground: true
        activeColor: K.Style.colors.leftBarActiveButtonBackground
        hoverColor: K.Style.colors.leftBarHoverButtonBackground
        acceptRightClick: viewButton.acceptRightClick
        onClicked: function (mouse) {
            viewButton.pane.hideTooltip()
            if (mouse.button === Qt.RightButton)
                viewButton.rightClicked()
            else if (viewButton.takesLeftClick)
                viewButton.leftClicked()
            else
                viewButton.pane.selectView(viewButton.buttonType)
        }
        onEntered: viewButton.pane.showTooltip(viewButton.toolTip)
        onExited: viewButton.pane.hideTooltip()
    }
}
