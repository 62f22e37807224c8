import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Indicators 1.0

// An image button. Its images are image_base + "_normal", "_hover", "_active" and "_active_hover"
// + "." + extension; one that the resources lack falls back as the state allows. Where the window
// lets the keyboard reach it (keyboardFocusable), Tab stops on it while it is enabled, a frame shows
// it has the keys, and Space, Return or Enter click it.
Rectangle {
    id: button

    property string image_base: ""
    // How a click names the button in the log; a key whose name is data (a dial-pad digit) says
    // only what kind of button it is.
    property string logName: image_base
    // What tells whether an image exists (the view's QmlHelper); without it no image shows.
    property K.QmlHelper helper: null
    property string extension: "png"
    property color activeColor: K.Style.colors.activeBackground
    property color hoverColor: K.Style.colors.hoverBackground
    property color borderColor: K.Style.colors.blackText
    property real activeOpacity: 1.0
    property real hoverOpacity: 1.0
    property real disabledOpacity: 0.4
    property int borderWidth: 0
    property bool useSourceSize: false
    property int sourceWidth: normalImage.implicitWidth
    property int sourceHeight: normalImage.implicitHeight
    property bool acceptRightClick: false
    property bool mouseHoverEnabled: true
    property bool useHoverState: true
    property bool useHoverImage: true
    property bool showActiveIndicator: false
    property bool buttonControlsActive: true
    property bool activable: false
    property bool active: false
    property bool clickedActive: false
    property bool useActive: false
    property bool useHoverBackground: false
    property bool useActiveBackground: true
    property int activeBgLeftMargin: 0
    property int activeBgTopMargin: 0
    // Its own, so that a disabled button still reports the mouse entering and leaving (tool tips).
    property bool enabled: true
    property alias label: labelText
    property real posX: 0
    property real posY: 0
    property bool keyboardFocusable: false

    readonly property bool hovered: enabled && useHoverState && mouseArea.containsMouse
    readonly property bool pressedDown: enabled && mouseArea.pressed
    readonly property bool activeState: pressedDown || active || clickedActive

    signal clicked(var mouse)
    signal doubleClicked(var mouse)
    signal pressed(var mouse)
    signal pressAndHold(var mouse)
    signal released
    signal entered
    signal exited
    signal positionChanged

    color: "transparent"
    border.width: borderWidth
    border.color: borderColor
    activeFocusOnTab: keyboardFocusable && enabled && visible

    Keys.onPressed: {
        if (!button.keyboardFocusable || !button.enabled)
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            mouseArea.click({ "x": width / 2, "y": height / 2, "button": Qt.LeftButton, "buttons": 0,
                                "modifiers": event.modifiers, "accepted": true })
        }
    }

    function imagePath(state) {
        return image_base + "_" + state + "." + extension
    }

    function existing(path) {
        return image_base !== "" && helper !== null && helper.checkResource(path) ? path : ""
    }

    // Where the click came from, for the log: the first parent and the top-most ancestor.
    function origin() {
        var first = button.parent
        var top = first
        while (top && top.parent)
            top = top.parent
        var text = String(first)
        if (top !== first)
            text += " -> " + String(top)
        return text
    }

    Rectangle {
        id: background
        objectName: "background"
        anchors.fill: parent
        anchors.leftMargin: button.activeBgLeftMargin
        anchors.topMargin: button.activeBgTopMargin
        visible: (button.activeState && button.useActiveBackground) || (button.hovered && button.useHoverBackground)
        color: button.activeState && button.useActiveBackground ? button.activeColor : button.hoverColor
        opacity: button.activeState && button.useActiveBackground ? button.activeOpacity : button.hoverOpacity
    }

    Item {
        id: content
        anchors.fill: parent
        opacity: button.enabled ? 1.0 : button.disabledOpacity

        readonly property real imageWidth: button.useSourceSize ? button.sourceWidth : width
        readonly property real imageHeight: button.useSourceSize ? button.sourceHeight : height
        readonly property string normalSource: button.existing(button.imagePath("normal"))
        readonly property string hoverSource: {
            var hover = button.existing(button.imagePath("hover"))
            return hover !== "" ? hover : normalSource
        }
        readonly property string activeSource: button.existing(button.imagePath("active"))
        readonly property string activeHoverSource: {
            var activeHover = button.existing(button.imagePath("active_hover"))
            return activeHover !== "" ? activeHover : activeSource
        }
        readonly property bool showsActive: button.useActive && button.activeState && activeSource !== ""
        readonly property bool showsHover: button.hovered && button.useHoverImage && !showsActive && hoverSource !== ""

        ButtonImage {
            id: normalImage
            objectName: "normalImage"
            width: content.imageWidth
            height: content.imageHeight
            path: content.normalSource
            // Gives way to whichever image fades in over it.
            opacity: 1.0 - Math.max(hoverImage.opacity, activeImage.opacity, activeHoverImage.opacity)
        }
        ButtonImage {
            id: hoverImage
            objectName: "hoverImage"
            width: content.imageWidth
            height: content.imageHeight
            path: content.hoverSource
            opacity: content.showsHover ? 1.0 : 0.0
            Behavior on opacity {
                NumberAnimation {
                    duration: 250
                    easing.type: Easing.OutQuart
                }
            }
        }
        ButtonImage {
            id: activeImage
            objectName: "activeImage"
            width: content.imageWidth
            height: content.imageHeight
            path: content.activeSource
            opacity: content.showsActive && !button.hovered ? 1.0 : 0.0
            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.OutQuart
                }
            }
        }
        ButtonImage {
            id: activeHoverImage
            objectName: "activeHoverImage"
            width: content.imageWidth
            height: content.imageHeight
            path: content.activeHoverSource
            opacity: content.showsActive && button.hovered ? 1.0 : 0.0
            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.OutQuart
                }
            }
        }

        Text {
            id: labelText
            anchors.centerIn: parent
            font.family: K.Style.fontFamily
            color: K.Style.colors.blackText
        }
    }

    Rectangle {
        objectName: "keyFocusFrame"
        anchors.fill: parent
        z: 1
        color: "transparent"
        border.width: 1
        border.color: K.Style.colors.activeBackground
        visible: button.keyboardFocusable && button.activeFocus
    }

    ActiveIndicator {
        objectName: "activeIndicator"
        visible: button.showActiveIndicator && (button.active || button.pressedDown)
    }

    ButtonMouseArea {
        id: mouseArea
        hoverEnabled: button.mouseHoverEnabled
        acceptedButtons: button.acceptRightClick ? (Qt.LeftButton | Qt.RightButton) : Qt.LeftButton

        onButtonClicked: {
            console.log("Action triggered. Button type: " + button.logName)
            console.log("Action triggered from " + button.origin())
            button.clicked(mouse)
        }
        onDoubleClicked: {
            if (button.enabled)
                button.doubleClicked(mouse)
        }
        onPressed: {
            if (button.enabled)
                button.pressed(mouse)
        }
        onPressAndHold: {
            if (button.enabled)
                button.pressAndHold(mouse)
        }
        onReleased: {
            if (button.enabled)
                button.released()
        }
        onEntered: button.entered()
        onExited: button.exited()
        onPositionChanged: {
            button.posX = mouse.x
            button.posY = mouse.y
            button.positionChanged()
        }
    }
}
