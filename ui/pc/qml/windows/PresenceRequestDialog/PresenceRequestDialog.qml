import QtQuick 2.15
import Kalvos 1.0 as K
import controls.ScrollBar 1.0

// The people who ask to see the user's presence, one row each with Accept and Decline; with several,
// Accept All and Decline All beside the label answer every one of them. The window is never higher
// than its screen allows: the list scrolls.
Rectangle {
    id: root

    readonly property int rowHeight: 50

    color: K.Style.colors.lightBackground

    Component.onCompleted: {
        rootWindow.itemHeight = rowHeight
        rootWindow.heightExtraSpacing = label.anchors.topMargin + label.height + list.anchors.topMargin
                + list.anchors.bottomMargin
    }

    Text {
        id: label

        objectName: "requestLabel"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: allButtons.visible ? allButtons.left : parent.right
        anchors.topMargin: 3
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        height: 20
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        text: (list.count > 1 ? qsTr("The following users want to see your presence:")
                              : qsTr("The following user wants to see your presence:"))
              + rootWindow.languageChangeProperty
    }

    Row {
        id: allButtons

        anchors.right: parent.right
        anchors.rightMargin: 8 + scrollBar.width
        anchors.verticalCenter: label.verticalCenter
        spacing: 10
        visible: list.count > 1

        RequestButton {
            objectName: "acceptAllButton"
            width: 70
            height: 20
            label.text: qsTr("Accept All") + rootWindow.languageChangeProperty
            onPressed: rootWindow.acceptAll()
        }

        RequestButton {
            objectName: "declineAllButton"
            width: 70
            height: 20
            label.text: qsTr("Decline All") + rootWindow.languageChangeProperty
            onPressed: rootWindow.declineAll()
        }
    }

    ListView {
        id: list

        objectName: "requestList"
        anchors.top: label.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: scrollBar.left
        anchors.topMargin: 4
        anchors.bottomMargin: 3
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: rootWindow.model
        delegate: PresenceRequestItem {
            width: list.width
            height: root.rowHeight
            name: model.contact ? model.contact.name : ""
            jid: model.contact ? model.contact.jid : ""
            acceptText: qsTr("Accept") + rootWindow.languageChangeProperty
            declineText: qsTr("Decline") + rootWindow.languageChangeProperty
            onAccepted: rootWindow.add(model.contact)
            onDeclined: rootWindow.decline(model.contact)
        }
    }

    ScrollBar {
        id: scrollBar

        anchors.top: list.top
        anchors.bottom: list.bottom
        anchors.right: parent.right
        flickableArea: list
    }
}
