import QtQuick 2.15
import Kalvos 1.0 as K

// The version and the Help and Preferences links above the bottom logo.
Flow {
    id: row

    property string versionInfo
    property bool showHelpLink: false
    property bool showPreferencesLink: false
    // The window's, so that the texts follow a language change.
    property string languageChangeProperty

    signal helpClicked
    signal preferencesClicked

    Text {
        objectName: "versionInfo"
        text: row.versionInfo
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.loginMediumText
    }

    Bullet {
        visible: row.showHelpLink
    }
    LoginLink {
        objectName: "helpLink"
        visible: row.showHelpLink
        text: qsTr("Help") + row.languageChangeProperty
        onClicked: row.helpClicked()
    }

    Bullet {
        visible: row.showPreferencesLink
    }
    LoginLink {
        objectName: "preferencesLink"
        visible: row.showPreferencesLink
        text: qsTr("Preferences") + row.languageChangeProperty
        onClicked: row.preferencesClicked()
    }

    component Bullet: Text {
        width: 10
        horizontalAlignment: Text.AlignHCenter
        text: "\u25aa"
        font.pixelSize: 11
        color: K.Style.colors.loginMediumText
    }
}
