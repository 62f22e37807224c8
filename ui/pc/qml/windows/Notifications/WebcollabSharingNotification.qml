import QtQuick 2.15

// The toast that says the desktop is being shared (rootView closes it after a few seconds).
Rectangle {
    objectName: "sharingNotification"
    width: 370
    height: 80
    color: Qt.rgba(1, 1, 1, 0)

    Rectangle {
        anchors.fill: parent
        color: zarnStyle.colors.whiteBackground
        opacity: 0.7
    }

    Text {
        objectName: "sharingText"
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        lineHeight: 1.5
        font.family: zarnStyle.fontFamily
        color: zarnStyle.colors.blackText
        text: qsTr("You are now sharing your desktop. Stop the sharing from the communications window.")
    }
}
