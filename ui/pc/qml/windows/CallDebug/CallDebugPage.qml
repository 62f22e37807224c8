import QtQuick 2.15
import Kalvos 1.0 as K

// The statistics of one call's media engine: the engine's last error on top, below it the groups
// in as many columns as 400 px fit (plus one). F5 reads the statistics again.
Rectangle {
    id: page

    // The call's debug information (values by name, lastError, init(), setValue()).
    property QtObject info: null
    // The groups: {title, rows: [{name, label, kind}]}; kind "text", "check", "number" or "gain".
    property var groups: []
    readonly property int columns: Math.floor(width / 400) + 1
    readonly property int spacing: 6

    width: 400
    height: 600
    color: K.Style.colors.lightBackground
    focus: true

    Keys.onPressed: {
        if (event.key === Qt.Key_F5 && info) {
            info.init()
            event.accepted = true
        }
    }

    Text {
        id: lastError

        objectName: "lastError"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: page.spacing
        height: text.length > 0 ? implicitHeight : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: K.Style.colors.redText
        font.family: K.Style.fontFamily
        font.pixelSize: 12
        text: page.info ? page.info.lastError : ""
    }

    Flickable {
        id: flick

        anchors.top: lastError.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: page.spacing
        clip: true
        contentWidth: width
        contentHeight: grid.height
        boundsBehavior: Flickable.StopAtBounds

        Grid {
            id: grid

            width: flick.width
            columns: page.columns
            spacing: page.spacing

            Repeater {
                model: page.groups

                CallDebugGroup {
                    width: (grid.width - page.spacing * (page.columns - 1)) / page.columns
                    title: modelData.title
                    rows: modelData.rows
                    info: page.info
                }
            }
        }
    }
}
