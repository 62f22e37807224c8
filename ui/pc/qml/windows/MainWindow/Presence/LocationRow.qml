import QtQuick 2.15
import Kalvos 1.0 as K

// The own location and the time there, or "Set Location"; a click opens the location dialog.
Item {
    id: row

    property string location: ""
    property string time: ""
    property string languageChangeProperty: ""
    readonly property bool hovered: rowMouse.containsMouse
    readonly property color textColor: hovered ? K.Style.colors.highlightText : K.Style.colors.darkText

    signal clicked()

    height: Math.max(icon.height, locationText.height)

    Image {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        source: row.hovered ? "qrc:/windows/MainWindow/Presence/location_icon_hover.png"
                            : "qrc:/windows/MainWindow/Presence/location_icon.png"
    }
    Text {
        id: locationText
        objectName: "locationText"

        anchors { left: icon.right; leftMargin: 3; verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth + 3, row.width - (timeText.implicitWidth + icon.width + 20))
        text: row.location.length > 0 || row.time.length > 0 ? row.location
                                                             : qsTr("Set Location") + row.languageChangeProperty
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 10
        font.family: K.Style.fontFamily
        color: row.textColor
    }
    Text {
        id: timeText
        objectName: "locationTime"

        anchors { left: locationText.right; leftMargin: 3; verticalCenter: parent.verticalCenter }
        text: row.time
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.family: K.Style.fontFamily
        color: row.textColor
    }
    MouseArea {
        id: rowMouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
