import QtQuick 2.15
import Kalvos 1.0 as K

// The share notice: asks whether to view someone's desktop share, or says that the share cannot
// be shown here (no share component, or versions that do not match).
Item {
    id: notice

    // Who invites; other people's names are plain text.
    property string inviterName: ""
    // The share cannot be shown: only "OK".
    property bool unavailable: false
    // A share already running ends when this one is accepted.
    property bool previousShareEnds: false

    signal accepted()
    signal ignored()
    // "OK" on a share that cannot be shown.
    signal confirmed()

    Column {
        anchors.centerIn: parent
        width: parent.width - 20
        spacing: 6

        Text {
            objectName: "shareNoticeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.family: K.Style.fontFamily
            font.pixelSize: 12
            color: K.Style.colors.blackText
            text: {
                if (notice.unavailable)
                    return qsTr("%1 has invited you to a desktop share. Unfortunately we can't find a share component in your client or your versions are incompatible. Please contact your service provider for more information.").arg(("\u2068" + notice.inviterName + "\u2069"))
                var question = qsTr("Would you like to view %1's desktop share?").arg(("\u2068" + notice.inviterName + "\u2069"))
                if (notice.previousShareEnds)
                    question += "\n" + qsTr("Note that by accepting this invitation any previous ongoing share will terminate.")
                return question
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            StripButton {
                objectName: "shareYesButton"
                visible: !notice.unavailable
                text: qsTr("Yes")
                onClicked: notice.accepted()
            }
            StripButton {
                objectName: "shareNoButton"
                visible: !notice.unavailable
                text: qsTr("No")
                onClicked: notice.ignored()
            }
            StripButton {
                objectName: "shareOkButton"
                visible: notice.unavailable
                text: qsTr("OK")
                onClicked: notice.confirmed()
            }
        }
    }
}
