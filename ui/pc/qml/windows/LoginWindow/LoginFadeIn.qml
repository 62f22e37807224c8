import QtQuick 2.15

// Back to the form: the rows fade in one after another, the button changes its text.
Transition {
    property Item urlBox
    property Item userBox
    property Item rememberBox
    property Item autologinBox
    property Item configCombo
    property Item button

    to: "signin"

    ParallelAnimation {
        NumberAnimation { target: urlBox; property: "opacity"; duration: 350; easing.type: Easing.InQuad }
        SequentialAnimation {
            PropertyAction { targets: [userBox.userCombo, userBox.passwordField]; property: "opacity"; value: 0 }
            PauseAnimation { duration: 200 }
            NumberAnimation { target: userBox; property: "opacity"; duration: 200; easing.type: Easing.InQuad }
            NumberAnimation {
                targets: [userBox.userCombo, userBox.passwordField]
                property: "opacity"
                to: 1
                duration: 100
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 200 }
            NumberAnimation { targets: [rememberBox, autologinBox]; property: "opacity"; duration: 400 }
        }
        SequentialAnimation {
            PauseAnimation { duration: 200 }
            NumberAnimation { target: configCombo; property: "opacity"; duration: 400 }
        }
        // The label fades, not the button: the button's own opacity shows whether it is enabled.
        SequentialAnimation {
            NumberAnimation { target: button.label; property: "opacity"; to: 0; duration: 300 }
            PropertyAction { target: button; property: "text" }
            NumberAnimation { target: button.label; property: "opacity"; to: 1; duration: 300 }
        }
    }
}
