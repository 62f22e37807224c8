import QtQuick 2.15
import Kalvos 1.0 as K

// The wait animation and the sign-in progress while signing in or out.
Item {
    id: area

    property bool running: false
    property int loginState: K.LoginWindow.None
    // The window's, so that the text follows a language change.
    property string languageChangeProperty

    function progressText(state) {
        switch (state) {
        case K.LoginWindow.DetectingProxy:
            return qsTr("Fetching Proxy Settings...")
        case K.LoginWindow.SigningIn:
            return qsTr("Signing In...")
        case K.LoginWindow.SigningOut:
            return qsTr("Signing Out...")
        }
        return ""
    }

    visible: running

    AnimatedImage {
        objectName: "waitAnimation"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/loading_icon.gif"
        playing: area.running
    }

    Text {
        objectName: "progressText"
        y: 220
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: K.Style.colors.loginMediumText
        text: area.progressText(area.loginState) + area.languageChangeProperty
    }
}
