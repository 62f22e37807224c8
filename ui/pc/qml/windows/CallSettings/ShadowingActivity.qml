import QtQuick 2.15

// Dims what lies under it and takes every mouse event, with the loading animation in its middle
// while wheelVisible.
Rectangle {
    id: shadow

    property bool wheelVisible: true

    color: "#80000000"

    MouseArea {
        objectName: "shadowBlocker"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: wheel.accepted = true
    }

    AnimatedImage {
        objectName: "shadowWheel"
        anchors.centerIn: parent
        source: "qrc:/loading_icon.gif"
        visible: shadow.wheelVisible
        playing: visible && shadow.visible
    }
}
