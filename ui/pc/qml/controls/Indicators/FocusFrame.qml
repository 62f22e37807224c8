import QtQuick 2.15
import Kalvos 1.0 as K

// Outlines the item that has the keyboard focus, so that a user moving with Tab sees where keys go.
// Lies over the target without taking its mouse.
Rectangle {
    id: frame

    property Item target: null
    // False where the target has nothing to show the focus on (an empty list).
    property bool applies: true

    objectName: target ? target.objectName + "FocusFrame" : ""
    x: target ? target.x : 0
    y: target ? target.y : 0
    width: target ? target.width : 0
    height: target ? target.height : 0
    z: 1
    color: "transparent"
    border.width: 1
    border.color: K.Style.colors.activeBackground
    visible: target !== null && target.visible && target.activeFocus && applies && width > 2 && height > 2
}
