import QtQuick 2.15
import Kalvos 1.0 as K

// An underlined link text of the login form.
Text {
    id: link

    signal clicked

    font.pixelSize: 11
    font.family: K.Style.fontFamily
    font.underline: true
    textFormat: Text.PlainText
    color: mouseArea.containsMouse ? K.Style.colors.loginHighlightText : K.Style.colors.loginDarkText

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
