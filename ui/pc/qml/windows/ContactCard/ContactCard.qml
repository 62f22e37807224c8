import QtQuick 2.15

// The contact card as far as it is built: the contact's name and, for a new contact, Add.
Rectangle {
    id: root

    readonly property var card: rootWindow
    readonly property var contact: card ? card.contact : null

    color: zarnStyle.colors.loginBackground

    Text {
        id: name

        objectName: "contactName"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 16
        text: root.contact ? root.contact.uiName : ""
    }

    Rectangle {
        id: addButton

        objectName: "addButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        width: 80
        height: 26
        visible: root.card !== null && root.card.addMode
        border.color: "#808080"

        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: qsTr("Add")
        }

        MouseArea {
            anchors.fill: parent
            onClicked: {
                var action = root.card.actionsProvider.getActionAsVariant(17);
                if (action)
                    action.trigger();
            }
        }
    }
}
