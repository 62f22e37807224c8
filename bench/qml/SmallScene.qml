import QtQuick 2.15
import Zelvana 1.0 as Z
import controls.Badge 1.0
import controls.Button 1.0
import controls.EditBox 1.0

// A typical small window: a search field, a list of 50 rows with the shared controls and a footer.
Rectangle {
    width: 400
    height: 300
    color: "#f4f4f4"

    Z.Logger {
        id: logger
    }

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40
        color: "#2f5f8f"

        BackgroundTextInput {
            anchors { fill: parent; margins: 8 }
            hostWindow: rootWindow
            emptyText: "Search"
        }
    }

    ListView {
        id: list
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top }
        clip: true
        model: 50
        delegate: Rectangle {
            width: ListView.view.width
            height: 28
            color: index % 2 ? "#ffffff" : "#eaeaea"

            Rectangle {
                id: badge
                anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                width: 16
                height: 16
                radius: 8
                color: index % 3 ? "#4caf50" : "#9e9e9e"
            }
            Text {
                anchors { left: badge.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: "Contact " + (index + 1)
                textFormat: Text.PlainText
            }
            Badge {
                anchors { right: call.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                badgeText: String(index % 7)
                visible: index % 7 > 0
            }
            Button {
                id: call
                anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                width: 22
                height: 22
                image_base: "qrc:/windows/MainWindow/call"
                helper: qmlHelper
            }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 24
        color: "#dddddd"

        TextButton {
            anchors.centerIn: parent
            label.text: list.count + " contacts"
        }
    }
}
