import QtQuick 2.15
import Kalvos 1.0 as K

// The chat's security classification.
Item {
    id: chatBar

    property string classification: ""

    height: visible ? 20 : 0
    implicitWidth: label.implicitWidth

    Text {
        id: label
        objectName: "chatSecurityText"
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: 11
        color: K.Style.colors.darkText
        text: qsTr("Chat Security: %1").arg(chatBar.classification)
    }
}
