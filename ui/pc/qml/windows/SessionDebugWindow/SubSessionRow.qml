import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z

// One sub-session: its type, state and current host, and Stop while it runs (connected or
// connecting), Start otherwise. The sub-session may go before the row: then it shows nothing.
Item {
    id: row

    property QtObject subSession: null
    readonly property int type: subSession ? subSession.type : -1
    readonly property int subSessionState: subSession ? subSession.state : -1
    readonly property bool running: subSessionState === Z.SubSession.Connected || subSessionState === Z.SubSession.Connecting

    function typeText(type) {
        switch (type) {
        case Z.SubSession.SIP:
            return "SIP"
        case Z.SubSession.IVQ:
            return "IVQ"
        case Z.SubSession.XMPP:
            return "XMPP"
        default:
            return qsTr("Other")
        }
    }

    function stateText(state) {
        switch (state) {
        case Z.SubSession.None:
            return qsTr("None")
        case Z.SubSession.Initialized:
            return qsTr("Initialized")
        case Z.SubSession.Connecting:
            return qsTr("Connecting")
        case Z.SubSession.Connected:
            return qsTr("Connected")
        case Z.SubSession.Disconnecting:
            return qsTr("Disconnecting")
        case Z.SubSession.Reconnecting:
            return qsTr("Reconnecting")
        default:
            return qsTr("Unknown")
        }
    }

    objectName: "subSession_" + type
    height: 18

    Row {
        anchors.fill: parent
        spacing: 6

        Text {
            objectName: "type_" + row.type
            width: 70
            anchors.verticalCenter: parent.verticalCenter
            font.family: K.Style.fontFamily
            font.pixelSize: 11
            color: K.Style.colors.blackText
            text: qsTr("Type: ") + row.typeText(row.type)
        }

        Rectangle {
            width: 1
            height: parent.height
            color: "black"
        }

        Text {
            objectName: "state_" + row.type
            width: 120
            anchors.verticalCenter: parent.verticalCenter
            font.family: K.Style.fontFamily
            font.pixelSize: 11
            color: K.Style.colors.blackText
            text: qsTr("State: ") + row.stateText(row.subSessionState)
        }

        Rectangle {
            width: 1
            height: parent.height
            color: "black"
        }

        Text {
            objectName: "host_" + row.type
            width: row.width - 70 - 120 - 2 - 50 - 5 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: K.Style.fontFamily
            font.pixelSize: 11
            color: K.Style.colors.blackText
            text: qsTr("CurrentHost: ") + (row.subSession ? row.subSession.currentHost : "")
        }

        Rectangle {
            objectName: "button_" + row.type
            width: 50
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            radius: 3
            border.width: 1
            border.color: "black"
            color: "lightsteelblue"

            Text {
                objectName: "buttonText_" + row.type
                anchors.centerIn: parent
                font.family: K.Style.fontFamily
                font.pixelSize: 10
                color: "black"
                text: row.running ? qsTr("Stop") : qsTr("Start")
            }

            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (!row.subSession)
                        return
                    if (row.running)
                        row.subSession.stop()
                    else
                        row.subSession.start()
                }
            }
        }
    }
}
