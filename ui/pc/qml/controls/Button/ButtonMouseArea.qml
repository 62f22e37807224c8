import QtQuick 2.15

// The mouse area of Button and TextButton. A click counts only while the button is enabled; on an
// activable button it toggles clickedActive and, when the button controls it, active.
MouseArea {
    property Item button: parent

    signal buttonClicked(var mouse)

    anchors.fill: parent

    onClicked: {
        if (!button.enabled)
            return
        if (button.activable) {
            button.clickedActive = !button.clickedActive
            if (button.buttonControlsActive)
                button.active = !button.active
        }
        buttonClicked(mouse)
    }
}
