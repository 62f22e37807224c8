import QtQuick 2.15

// The mouse area of Button and TextButton. A click counts only while the button is enabled; on an
// activable button it toggles clickedActive and, when the button controls it, active. click() is
// the same for a key.
MouseArea {
    property Item button: parent

    signal buttonClicked(var mouse)

    // A click, from the mouse or the keyboard.
    function click(mouse) {
        if (!button.enabled)
            return
        if (button.activable) {
            button.clickedActive = !button.clickedActive
            if (button.buttonControlsActive)
                button.active = !button.active
        }
        buttonClicked(mouse)
    }

    anchors.fill: parent

    onClicked: click(mouse)
}
