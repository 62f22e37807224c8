import QtQuick 2.15
import controls.Button 1.0
import controls.ScrollBar 1.0
import windows 1.0 as W

// Product, version, copyright and the credits of the components this build uses, by licence.
W.Window {
    id: root

    readonly property string lang: rootWindow.languageChangeProperty
    readonly property color textColor: zarnStyle.colors.darkText

    color: zarnStyle.colors.whiteBackground

    Column {
        id: header

        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2

        Text {
            objectName: "productName"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            font.family: zarnStyle.fontFamily
            color: root.textColor
            text: rootWindow.productName
        }

        Text {
            objectName: "versionInfo"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.family: zarnStyle.fontFamily
            color: root.textColor
            text: rootWindow.versionInfo
        }
    }

    Flickable {
        id: area

        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: scrollBar.left
        anchors.bottom: okButton.top
        anchors.bottomMargin: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: body.height

        Column {
            id: body

            width: area.width
            spacing: 3

            Text {
                objectName: "copyright"
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                lineHeight: 1.2
                font.pixelSize: 12
                font.family: zarnStyle.fontFamily
                color: root.textColor
                text: "\u00A9 " + rootWindow.buildYear + " " + rootWindow.organizationName
            }

            Rectangle {
                width: parent.width
                height: 1
                color: zarnStyle.colors.darkDivider
            }

            Text {
                objectName: "creditsIntro"
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                lineHeight: 1.2
                font.pixelSize: 11
                font.family: zarnStyle.fontFamily
                color: root.textColor
                text: qsTr("This program uses the following open-source components (Qt %1), under the licences named. "
                           + "The licence texts are available at the addresses given and, on Debian systems, "
                           + "in the copyright file of each component's package under /usr/share/doc.")
                      .arg(rootWindow.qtversionInfo) + root.lang
            }

            Repeater {
                objectName: "creditsList"
                model: rootWindow.credits

                delegate: Text {
                    width: body.width
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    lineHeight: 1.2
                    font.pixelSize: 11
                    font.family: zarnStyle.fontFamily
                    color: root.textColor
                    text: modelData.title + " (" + modelData.address + "):\n    "
                          + modelData.components.join(", ")
                }
            }
        }
    }

    ScrollBar {
        id: scrollBar

        anchors.top: area.top
        anchors.bottom: area.bottom
        anchors.right: parent.right
        anchors.rightMargin: 10
        flickableArea: area
        usedWithListView: false
    }

    TextButton {
        id: okButton

        objectName: "okButton"
        keyboardFocusable: true
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(100, implicitWidth)
        height: 30
        label.text: qsTr("OK") + root.lang

        onClicked: rootWindow.close()
    }
}
