import QtQuick 2.15
import Kalvos 1.0 as K

// A check box: its image and a text beside it. A click or the space key toggles it while enabled.
// Where the window lets the keyboard reach it (keyboardFocusable), Tab stops on it while it is enabled
// and a frame shows it has the keys.
Item {
    id: checkbox

    property bool checked: false
    property alias label: labelText.text
    property alias fontSize: labelText.font.pixelSize
    property string imgSourse: "qrc:/controls/CheckBox/checkbox_0.png"
    property string imgSourseChecked: "qrc:/controls/CheckBox/checkbox_1.png"
    // What tells whether an image exists (the view's QmlHelper); without it no image shows.
    property K.QmlHelper helper: null
    property bool textWrapping: false
    // 0 leaves a disabled check box as it is.
    property real disabledOpacity: 0
    property bool keyboardFocusable: false

    signal clicked

    function toggle() {
        checked = !checked
        clicked()
    }

    implicitWidth: image.width + labelText.implicitWidth + 2
    implicitHeight: Math.max(image.height, labelText.height)
    opacity: !enabled && disabledOpacity > 0 ? disabledOpacity : 1.0
    activeFocusOnTab: keyboardFocusable && enabled && visible

    Keys.onSpacePressed: toggle()

    Image {
        id: image
        objectName: "checkImage"

        readonly property string path: checkbox.checked ? checkbox.imgSourseChecked : checkbox.imgSourse
        readonly property string shownPath: checkbox.helper !== null && checkbox.helper.checkResource(path) ? path : ""

        anchors.verticalCenter: parent.verticalCenter
        source: shownPath
        visible: shownPath !== ""
        width: visible ? implicitWidth : 0
    }

    Text {
        id: labelText
        anchors.left: image.right
        anchors.leftMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        width: checkbox.textWrapping ? checkbox.width - image.width - 2 : implicitWidth
        wrapMode: checkbox.textWrapping ? Text.WordWrap : Text.NoWrap
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: K.Style.colors.blackText
    }

    Rectangle {
        objectName: "keyFocusFrame"
        anchors.fill: parent
        anchors.margins: -1
        color: "transparent"
        border.width: 1
        border.color: K.Style.colors.activeBackground
        visible: checkbox.keyboardFocusable && checkbox.activeFocus
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            checkbox.forceActiveFocus()
            checkbox.toggle()
        }
    }
}
