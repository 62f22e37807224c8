import QtQuick 2.15
import Kalvos 1.0 as K

// The rounded frame around the login form's input rows.
Rectangle {
    radius: 5
    border.width: 1
    border.color: K.Style.colors.loginDivider
    color: K.Style.colors.inputFieldBackground
}
