import QtQuick 2.15
import Kalvos 1.0 as K

// The error banner: one row per failing service, its title and a "More" link to the explanation.
Rectangle {
    id: errorInfo

    // The rows (Models::ErrorInfoModel): display is the title, statusTip the explanation.
    property QtObject model: null

    color: K.Style.colors.errorBgColor
    height: rows.height

    Column {
        id: rows
        anchors { left: parent.left; right: parent.right }

        Repeater {
            model: errorInfo.model
            delegate: Item {
                objectName: "errorRow_" + index
                width: rows.width
                height: 20

                Text {
                    objectName: "errorTitle"
                    anchors { left: parent.left; leftMargin: 5; right: more.left; verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    text: model.display
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.family: K.Style.fontFamily
                    color: K.Style.colors.darkText
                }
                Text {
                    id: more
                    objectName: "errorMore"
                    anchors { right: parent.right; rightMargin: 3; verticalCenter: parent.verticalCenter }
                    visible: model.statusTip !== undefined && model.statusTip.length > 0
                    textFormat: Text.PlainText
                    text: qsTr("More")
                    font.pixelSize: 11
                    font.underline: true
                    font.family: K.Style.fontFamily
                    color: K.Style.colors.darkText

                    MouseArea {
                        objectName: "errorMoreArea"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: errorInfo.model.showExtendedInfo(index)
                    }
                }
            }
        }
    }
}
