import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// A button for each communication action of an actions provider (rows with the role "action");
// actions without a button of their own take no room.
Row {
    id: buttons

    property alias model: repeater.model
    // The view's QmlHelper: the buttons' images and tool tips; without it neither shows.
    property K.QmlHelper helper: null
    // The provider whose state the tool tips tell, or null.
    property QtObject provider: null
    property int buttonWidth: 35
    property int buttonHeight: 35
    // Tab stops on the buttons.
    property bool keyboardFocusable: false

    signal showTooltip(string text)
    signal hideTooltip

    function imageBase(id) {
        switch (id) {
        case K.Action.Call:
            return "qrc:/windows/MainWindow/call"
        case K.Action.IvqCall:
            return "qrc:/windows/MainWindow/ivq_call"
        case K.Action.VideoCall:
            return "qrc:/windows/MainWindow/videocall"
        case K.Action.Chat:
            return "qrc:/windows/MainWindow/chat"
        case K.Action.Webcollab:
            return "qrc:/windows/MainWindow/webcollab"
        }
        return ""
    }

    Repeater {
        id: repeater

        delegate: Button {
            readonly property var action: model.action
            keyboardFocusable: buttons.keyboardFocusable

            objectName: action ? "action" + action.id : ""
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            image_base: action ? buttons.imageBase(action.id) : ""
            helper: buttons.helper
            visible: image_base !== ""
            enabled: action ? action.enabled : false
            activeColor: K.Style.colors.bottomBarActiveButtonBackground
            hoverColor: K.Style.colors.bottomBarHoverButtonBackground
            useHoverBackground: true

            onClicked: {
                buttons.hideTooltip()
                action.trigger()
            }
            onEntered: {
                if (buttons.helper)
                    buttons.showTooltip(buttons.helper.getTooltip(action.id, buttons.provider))
            }
            onExited: buttons.hideTooltip()

            // Contacts dropped on a button get its communication.
            K.DropArea {
                anchors.fill: parent
                mimeTypes: ["application/zarn.contact"]
                enabled: parent.enabled
                onDrop: action.trigger()
            }
        }
    }
}
