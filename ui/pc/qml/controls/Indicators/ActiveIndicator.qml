import QtQuick 2.15
import Kalvos 1.0 as K

// The bar under an active button.
Rectangle {
    width: 18
    height: 2
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 1
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    color: K.Style.colors.activeIndicator
    visible: false
}
