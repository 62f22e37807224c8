import QtQuick 2.15
import Kalvos 1.0 as K

// Says that a call (or a chat) is being recorded; its tool tip tells which.
Item {
    id: indicator

    property string text: qsTr("This call is being recorded.")
    property K.QmlHelper helper: null
    readonly property string imagePath: "qrc:/windows/CommunicationsWindow/rec_indication_normal.png"

    signal showTooltip(string text)
    signal hideTooltip()

    implicitWidth: 10
    implicitHeight: 10

    Image {
        anchors.fill: parent
        visible: indicator.helper !== null && indicator.helper.checkResource(indicator.imagePath)
        source: visible ? indicator.imagePath : ""
    }
    // Without the image: a red dot.
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height)
        height: width
        radius: width / 2
        visible: indicator.helper === null || !indicator.helper.checkResource(indicator.imagePath)
        color: "#d32f2f"
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: indicator.showTooltip(indicator.text)
        onExited: indicator.hideTooltip()
    }
}
