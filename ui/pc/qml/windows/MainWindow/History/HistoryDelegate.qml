import QtQuick 2.15
import Kalvos 1.0
import Kalvos 1.0 as K
import controls.Button 1.0

// One history row: the other party, when it happened, the address and the call's or message's
// details, a status button, and for the current voice mail, while expanded, its player or fax.
Item {
    id: row
    objectName: "historyRow_" + index

    readonly property QtObject entry: model.timeline_entry
    readonly property bool isSelected: model.isSelected === true
    readonly property bool isVoiceMail: model.timeline_itemtype === TimelineEntry.VoiceMail
    readonly property bool isFax: model.timeline_itemsubtype === TimelineEntry.Fax
    readonly property bool isCurrent: ListView.isCurrentItem
    readonly property bool hovered: rowMouse.containsMouse
    readonly property bool missedCall: entry !== null && entry.isCallEntry() && entry.isMissed()
    readonly property bool presenceEnabled: mainWindow.configXml !== null && mainWindow.configXml.presenceEnabled
    readonly property var contact: model.contact !== undefined ? model.contact : null
    readonly property var presence: contact ? contact.presence : null
    // The media operations and states come with the voice-mail entries that have them.
    readonly property bool hasMedia: entry !== null && entry.mediaState !== undefined
    readonly property bool playing: hasMedia && (entry.mediaState === TimelineEntryVoiceMail.MediaPlaying
                                                 || entry.mediaState === TimelineEntryVoiceMail.MediaPaused)
    property bool expanded: false
    property ListView listView: null
    // Not required properties: a delegate with any reads its roles through them alone.
    property QtObject mainWindow: null
    property QtObject selection: null
    property K.QmlHelper helper: null
    property QtObject menus: null
    property QtObject actions: null

    signal selected()

    width: listView ? listView.width : 200
    height: 49 + (mediaArea.active ? mediaArea.height : 0)

    onIsCurrentChanged: {
        if (isCurrent)
            return
        expanded = false
        if (hasMedia)
            entry.stopMedia()
    }

    function selectRow(modifiers) {
        selection.select(index, modifiers)
        row.selected()
    }
    // The entries' menu, as a right click opens it: a row that is not selected is selected first.
    function openContextMenu(modifiers) {
        if (!isSelected)
            selectRow(modifiers)
        if (menus)
            menus.showPopupMenu(true, selection.selectionHasAnyMissedEntries())
    }
    // What Enter and a double click do: open the voice mail, else chat with or call the party.
    function activate() {
        if (isVoiceMail) {
            expanded = true
            if (!hasMedia)
                return
            if (isFax)
                entry.openFaxMessage()
            else
                entry.playMedia()
            return
        }
        if (!actions)
            return
        var action = actions.getActionAsVariant(Action.Chat)
        if (entry.isCallEntry()) {
            entry.resetMissedCalls()
            action = actions.getActionAsVariant(Action.Call)
            if (!action || !action.enabled)
                action = actions.getActionAsVariant(Action.IvqCall)
        }
        if (action && action.enabled)
            action.trigger()
    }

    Rectangle {
        id: background
        width: parent.width
        height: 49
        color: {
            var active = K.Style.colors.lightActiveBackground
            if (row.isSelected && row.hovered)
                return row.helper.getSaturatedColor(active, 2.0)
            if (row.isSelected || row.hovered)
                return active
            return K.Style.colors.whiteBackground
        }
    }

    MouseArea {
        id: rowMouse
        objectName: "historyRowMouse"
        width: parent.width
        height: 49
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property bool pressSelected: false

        onPressed: {
            pressSelected = false
            if (row.isSelected)
                return
            row.selectRow(mouse.modifiers)
            pressSelected = true
            if (mouse.button !== Qt.RightButton && !(mouse.modifiers & Qt.ControlModifier))
                row.expanded = row.isVoiceMail
        }
        onClicked: {
            if ((!row.isSelected || !row.expanded) && !(mouse.modifiers & Qt.ControlModifier))
                row.expanded = row.isVoiceMail
            if (mouse.button === Qt.RightButton) {
                row.openContextMenu(mouse.modifiers)
                return
            }
            if (row.listView)
                row.listView.forceActiveFocus()
            if (!pressSelected)
                row.selectRow(mouse.modifiers)
        }
        onDoubleClicked: {
            if (mouse.button === Qt.LeftButton)
                row.activate()
        }
    }

    Image {
        id: presenceIcon
        objectName: "historyPresenceIcon"
        x: 4
        y: 6
        width: 18
        height: 17
        visible: row.presenceEnabled && row.presence !== null
        source: visible ? row.helper.getPresenceIcon(row.presence.internalPresence, false) : ""
    }

    Column {
        id: texts
        x: row.presenceEnabled ? 26 : 4
        y: 4
        width: statusButton.x - x - 4

        readonly property color lineColor: row.isSelected ? K.Style.colors.listSecondLineActiveText
                                                          : K.Style.colors.listSecondLineText

        Text {
            id: nameText
            objectName: "historyName"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.family: K.Style.fontFamily
            font.bold: row.entry !== null && row.entry.hasNewComms
            color: row.isSelected ? K.Style.colors.alternativeWhiteText
                                  : row.missedCall ? K.Style.colors.redText : K.Style.colors.blackText
            text: {
                if (model.isAdHocRoom)
                    return qsTr("Group Chat")
                if (model.isMyRoom)
                    return row.contact ? qsTr("%1's Room").arg(("\u2068" + row.contact.uiName + "\u2069")) : qsTr("My Room")
                if (row.contact && row.contact.uiName.length > 0)
                    return row.contact.uiName
                return model.username
            }
        }
        Item {
            width: parent.width
            height: timeText.height
            Text {
                id: timeText
                objectName: "historyTime"
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.family: K.Style.fontFamily
                color: texts.lineColor
                text: row.helper.formatHistoryEntryTime(model.timestamp)
            }
            Image {
                id: typeIndicator
                anchors.right: parent.right
                anchors.verticalCenter: timeText.verticalCenter
                readonly property string image: row.helper.getVoicemailTypeIndicatorImage(row.entry)
                source: image.length > 0 && row.helper.checkResource(image) ? image : ""
            }
        }
        Item {
            width: parent.width
            height: addressText.height
            Text {
                id: addressText
                objectName: "historyAddress"
                width: parent.width - details.implicitWidth - 4
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.family: K.Style.fontFamily
                color: texts.lineColor
                text: model.display
            }
            Text {
                id: details
                objectName: "historyDetails"
                anchors.right: parent.right
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.family: K.Style.fontFamily
                color: texts.lineColor
                text: {
                    if (row.entry === null)
                        return ""
                    if (row.isFax)
                        return row.hasMedia && row.entry.mediaFileSize !== 0
                                ? row.helper.formatSize(row.entry.mediaFileSize) : ""
                    if (row.playing)
                        return qsTr("%1 / %2").arg(row.helper.formatHistoryEntryDurationinMsecs(row.entry.mediaPosition))
                                              .arg(row.helper.formatHistoryEntryDurationinMsecs(row.entry.mediaDuration))
                    return row.entry.duration > 0 ? row.helper.formatHistoryEntryDurationinMsecs(row.entry.duration * 1000)
                                                  : ""
                }
            }
        }
    }

    Button {
        id: statusButton
        objectName: "historyStatusButton"
        anchors.right: parent.right
        anchors.rightMargin: 11
        y: (49 - height) / 2
        width: 16
        height: 16
        helper: row.helper
        image_base: row.helper.getTimelineStatusImageBase(row.entry)
        visible: image_base.length > 0
        mouseHoverEnabled: row.isVoiceMail
        useHoverState: row.isVoiceMail
        // A voice mail's button stays pressed while the menu it opened is up.
        active: row.isVoiceMail && row.isSelected && row.menus !== null && row.menus.popUpMenuVisible === true
        useActive: row.isVoiceMail
        onClicked: {
            if (!row.isVoiceMail)
                return
            row.selectRow(0)
            row.expanded = true
            if (row.menus)
                row.menus.showPopupMenu(true, row.entry.hasNewComms)
        }
    }

    Rectangle {
        y: 48
        width: parent.width
        height: 1
        color: K.Style.colors.contactListDivider
    }

    Loader {
        id: mediaArea
        objectName: "historyMediaArea"
        y: 49
        width: parent.width
        active: row.isVoiceMail && row.isCurrent && row.expanded
        // The item's own height: a height given to a Loader is forced on its item.
        height: item ? item.implicitHeight : 0
        sourceComponent: {
            // A fax needs the media operations to be fetched and opened.
            if (!row.hasMedia)
                return row.isFax ? null : player
            if (row.mediaError.length > 0)
                return errorText
            return row.isFax ? faxView : player
        }
    }

    readonly property string mediaError: {
        if (!hasMedia)
            return ""
        switch (entry.mediaState) {
        case TimelineEntryVoiceMail.MediaDownloadFailed:
            return qsTr("Unable to download the message. Please try again later or contact your administrator.")
        case TimelineEntryVoiceMail.MediaPlayBackFailed:
            return qsTr("Unable to play the message. Please try again later or contact your administrator.")
        case TimelineEntryVoiceMail.MediaPlayerMissing:
            return qsTr("Media playback unavailable due to missing component. Please install the GStreamer multimedia plug-ins.")
        case TimelineEntryVoiceMail.MediaSaveFailed:
            return qsTr("Unable to download the message. Local storage may be full.")
        default:
            return ""
        }
    }

    Component {
        id: errorText
        Text {
            objectName: "historyMediaError"
            width: mediaArea.width
            padding: 4
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.family: K.Style.fontFamily
            color: K.Style.colors.redText
            text: row.mediaError
        }
    }
    Component {
        id: faxView
        FaxView {
            width: mediaArea.width
            entry: row.entry
        }
    }
    Component {
        id: player
        VoiceMailMediaPlayer {
            objectName: "voiceMailPlayer"
            width: mediaArea.width
            entry: row.entry
            selected: row.isSelected
            maximumHeight: row.listView ? row.listView.height - 70 : Number.POSITIVE_INFINITY
        }
    }
}
