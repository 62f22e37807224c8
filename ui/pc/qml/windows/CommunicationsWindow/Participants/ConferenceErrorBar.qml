import QtQuick 2.15
import Kalvos 1.0 as K

// The conference's last error over the participant list; it goes by itself after a minute.
Rectangle {
    id: errorBar

    property string text: ""
    property K.QmlHelper helper: null

    signal dismissed()

    visible: text !== ""
    height: visible ? Math.max(20, label.height + 6) : 0
    color: K.Style.colors.errorBgColor

    onTextChanged: {
        if (text !== "")
            dismissTimer.restart()
        else
            dismissTimer.stop()
    }

    Timer {
        id: dismissTimer
        objectName: "meetMeErrorTimer"
        interval: 60000
        onTriggered: errorBar.dismissed()
    }

    Text {
        id: label
        objectName: "meetMeErrorText"
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.right: closeImage.left
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: 11
        color: K.Style.colors.darkText
        text: errorBar.text
    }

    Image {
        id: closeImage
        objectName: "meetMeErrorClose"
        readonly property string path: "qrc:/windows/MainWindow/search_close.png"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        source: errorBar.helper !== null && errorBar.helper.checkResource(path) ? path : ""

        Text {
            anchors.centerIn: parent
            visible: closeImage.source == ""
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: K.Style.colors.darkText
            text: "\u00D7"
        }
        MouseArea {
            objectName: "meetMeErrorCloseArea"
            anchors.fill: parent
            anchors.margins: -3
            onClicked: errorBar.dismissed()
        }
    }
}
