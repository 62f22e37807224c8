import QtQuick 2.15
import Kalvos 1.0 as K

// The unread-count badge: a rounded rectangle, or with drawFromImage the main window's badge image.
Item {
    id: badge

    property bool hasBorder: false
    property string badgeText: ""
    // Widens the badge to hold its text with 4 pixels each side, for texts such as "9+".
    property bool useExtendedMargin: false
    property real badgeOpacity: 1.0
    property bool drawFromImage: false

    readonly property int baseWidth: drawFromImage ? 18 : (hasBorder ? 16 : 15)

    width: useExtendedMargin ? Math.max(baseWidth, Math.ceil(badgeLabel.implicitWidth) + 8) : baseWidth
    height: drawFromImage ? 18 : (hasBorder ? 14 : 13)
    opacity: badgeOpacity

    Behavior on opacity {
        enabled: !badge.drawFromImage
        NumberAnimation {
            duration: 250
        }
    }

    Rectangle {
        objectName: "shape"
        anchors.fill: parent
        visible: !badge.drawFromImage
        radius: 0.4 * width
        color: badge.hasBorder ? K.Style.colors.infoBadge : K.Style.colors.infoBadgeActive
        border.width: badge.hasBorder ? 1 : 0
        border.color: K.Style.colors.infoBadgeActive
    }

    Image {
        objectName: "image"
        anchors.fill: parent
        visible: badge.drawFromImage
        source: badge.drawFromImage ? (badge.hasBorder ? "image://badge/infoBadge" : "image://badge/infoBadgeActive") : ""
    }

    Text {
        id: badgeLabel
        anchors.centerIn: parent
        text: badge.badgeText
        textFormat: Text.PlainText
        font.family: K.Style.fontFamily
        font.pixelSize: badge.drawFromImage ? 16 : 10
        font.bold: badge.drawFromImage
        color: badge.hasBorder ? K.Style.colors.infoBadgeText : K.Style.colors.infoBadgeActiveText
    }
}
