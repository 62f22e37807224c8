import QtQuick 2.15

// The root of a plain window's scene: the smallest size the scene allows (-1: none of its own) and
// the title-bar buttons a scene may draw itself.
Rectangle {
    property int minWidth: -1
    property int minHeight: -1

    signal minimizeClicked
    signal maximizeClicked
    signal closeClicked
}
