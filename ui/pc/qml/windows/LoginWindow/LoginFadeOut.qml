import QtQuick 2.15

// From the form to the wait animation: the rows fade out, the button changes its text.
Transition {
    property Item urlBox
    property Item userBox
    property Item rememberBox
    property Item autologinBox
    property Item configCombo
    property Item button

    from: "signin"

    ParallelAnimation {
        NumberAnimation { target: urlBox; property: "opacity"; duration: 350; easing.type: Easing.InQuad }
        SequentialAnimation {
            NumberAnimation { target: userBox.userCombo; property: "opacity"; to: 0; duration: 350 }
            NumberAnimation { target: userBox.passwordField; property: "opacity"; to: 0; duration: 350 }
            NumberAnimation { target: userBox; property: "opacity"; duration: 350 }
            PropertyAction { targets: [userBox.userCombo, userBox.passwordField]; property: "opacity"; value: 1 }
        }
        NumberAnimation { targets: [rememberBox, autologinBox, configCombo]; property: "opacity"; duration: 350 }
        // The label fades, not the button: the button's own opacity shows whether it is enabled.
        SequentialAnimation {
            NumberAnimation { target: button.label; property: "opacity"; to: 0; duration: 350 }
            PropertyAction { target: button; property: "text" }
            NumberAnimation { target: button.label; property: "opacity"; to: 1; duration: 350 }
        }
    }
}
