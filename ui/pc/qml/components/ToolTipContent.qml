import QtQuick 2.15

// A tool tip's box: its text with a little room around it, on a dark, slightly see-through ground.
Item {
    width: label.width + 10
    height: label.height + 4

    Rectangle {
        anchors.fill: parent
        color: zarnStyle.colors.blackBackground
        opacity: 0.8
    }

    Text {
        id: label
        objectName: "toolTipText"
        anchors.centerIn: parent
        text: rootView.text
        // Tool tips show names and addresses of other people.
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.family: zarnStyle.fontFamily
        color: zarnStyle.colors.whiteText
        horizontalAlignment: Text.AlignHCenter
    }
}
