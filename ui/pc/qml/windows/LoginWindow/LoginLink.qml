import QtQuick 2.15

// An underlined link text of the login form.
Text {
    id: link

    signal clicked

    font.pixelSize: 11
    font.family: zarnStyle.fontFamily
    font.underline: true
    textFormat: Text.PlainText
    color: mouseArea.containsMouse ? zarnStyle.colors.loginHighlightText : zarnStyle.colors.loginDarkText

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: link.clicked()
        Component.onCompleted: rootWindow.setItemCursor(mouseArea, Qt.PointingHandCursor)
    }
}
