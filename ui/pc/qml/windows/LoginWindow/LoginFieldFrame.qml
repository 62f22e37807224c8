import QtQuick 2.15

// The rounded frame around the login form's input rows.
Rectangle {
    radius: 5
    border.width: 1
    border.color: zarnStyle.colors.loginDivider
    color: zarnStyle.colors.inputFieldBackground
}
