import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0

// A button of the request dialog that the keyboard reaches too: Tab brings the focus, which shows as a
// frame, and Space or Enter presses it.
TextButton {
    id: button

    signal pressed

    height: 24
    label.font.pixelSize: 12
    activeFocusOnTab: true
    border.width: activeFocus ? 2 : 0
    border.color: K.Style.colors.hoverButton
    onClicked: button.pressed()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            button.pressed()
        }
    }
}
