import QtQuick 2.15
import Kalvos 1.0 as K

// Why the form cannot do what the user may expect: a user name that cannot sign in, a password
// that cannot be remembered. Empty texts take no room.
Column {
    id: notices

    property string usernameError: ""
    property string storageNotice: ""

    spacing: 4

    Text {
        objectName: "usernameError"
        width: notices.width
        visible: text !== ""
        text: notices.usernameError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.errorText
    }

    Text {
        objectName: "storageNotice"
        width: notices.width
        visible: text !== ""
        text: notices.storageNotice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.loginMediumText
    }
}
