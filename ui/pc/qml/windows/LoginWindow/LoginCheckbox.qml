import QtQuick 2.15
import controls.CheckBox 1.0

// A check box row of the login form.
Checkbox {
    signal focused

    x: 20
    height: 17
    fontSize: 12
    disabledOpacity: 0.5
    visible: opacity > 0
    onActiveFocusChanged: {
        if (activeFocus)
            focused()
    }
}
