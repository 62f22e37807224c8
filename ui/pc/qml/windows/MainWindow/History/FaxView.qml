import QtQuick 2.15
import Kalvos 1.0
import Kalvos 1.0 as K

// The fax of a voice-mail row: fetched and loaded as it opens, then a link that opens it.
Item {
    id: fax

    required property QtObject entry
    readonly property int state_: entry ? entry.mediaState : -1
    property string faxOpenText: qsTr("Click to open fax")

    implicitHeight: (link.visible ? link.height : loading.height) + 10

    Component.onCompleted: {
        if (state_ === TimelineEntryVoiceMail.MediaNone || state_ === TimelineEntryVoiceMail.MediaNotReady)
            entry.downloadMedia()
        else if (state_ === TimelineEntryVoiceMail.MediaReady)
            entry.loadMedia()
    }

    AnimatedImage {
        id: loading
        objectName: "faxLoading"
        anchors.centerIn: parent
        visible: fax.state_ === TimelineEntryVoiceMail.MediaLoading
        playing: visible
        source: "qrc:/loading_icon.gif"
    }

    Text {
        id: link
        objectName: "faxOpenLink"
        anchors.centerIn: parent
        visible: fax.state_ === TimelineEntryVoiceMail.MediaReady
        textFormat: Text.RichText
        text: fax.faxOpenText
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        color: linkMouse.containsMouse ? K.Style.colors.highlightText : K.Style.colors.blackText

        MouseArea {
            id: linkMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: fax.entry.openFaxMessage()
        }
    }
}
