import QtQuick 2.15
import Kalvos 1.0 as K

// The call's security classification and, where the server offers them, the menu to change it.
Row {
    id: callBar

    property bool classificationsEnabled: false
    // The call can take another classification now (connected or held).
    property bool changeable: false
    property bool subscribed: false
    property string classification: ""
    // What pops up the classification menu below the text; given the point in this item.
    signal menuRequested(real x, real y)

    readonly property string areaText: !subscribed ? qsTr("Unavailable due to server error")
                                                   : classification.length === 0 ? qsTr("Unclassified") : classification
    readonly property bool clickable: subscribed && classification.length > 0

    height: 20
    spacing: 5

    Text {
        objectName: "callSecurityLabel"
        anchors.verticalCenter: parent.verticalCenter
        visible: callBar.classificationsEnabled
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: 11
        color: K.Style.colors.darkText
        text: qsTr("Call Security:")
    }

    Item {
        id: area
        objectName: "callSecurityArea"
        anchors.verticalCenter: parent.verticalCenter
        visible: callBar.classificationsEnabled
        enabled: callBar.changeable
        width: areaRow.width
        height: 20

        Row {
            id: areaRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            Text {
                id: areaLabel
                objectName: "callSecurityText"
                textFormat: Text.PlainText
                font.family: K.Style.fontFamily
                font.pixelSize: 11
                font.bold: callBar.subscribed
                color: callBar.subscribed ? K.Style.colors.darkText : K.Style.colors.errorText
                text: callBar.areaText
            }
            Text {
                objectName: "callSecurityArrow"
                visible: callBar.clickable
                textFormat: Text.PlainText
                font.pixelSize: 8
                anchors.verticalCenter: parent.verticalCenter
                color: K.Style.colors.darkText
                text: "\u25BC"
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: callBar.clickable && area.enabled
            onClicked: {
                var below = area.mapToItem(callBar, 0, areaLabel.height + 2)
                callBar.menuRequested(below.x, below.y)
            }
        }
    }
}
