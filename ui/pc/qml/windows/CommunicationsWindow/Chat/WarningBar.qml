import QtQuick 2.15
import Kalvos 1.0 as K

// The warnings over the chat page, one line each, in a bar that grows to them and folds away when
// none applies. Names in them are other people's: they are escaped, the bar being rich text.
Rectangle {
    id: bar

    // The communications window (audioEnabled, dxvError), its session, the session's chat and the
    // configuration snapshot; any may be null.
    property QtObject window: null
    property QtObject session: null
    property QtObject chat: null
    property QtObject config: null
    property bool chatActionEnabled: false
    property string linkColor: "blue"
    property string languageChange: ""
    // The platform's share states by key, or null.
    property var shareTypes: null

    readonly property QtObject contact: session ? session.contact : null
    readonly property bool oneToOne: chat !== null && chat.isGroupChat === false
    // Someone outside the user's list: the user sees no presence of theirs.
    readonly property bool notAContact: contact !== null && contact.isTemporary === true
    readonly property bool contactOffline: contact !== null && !notAContact && contact.presence !== null
                                           && contact.presence !== undefined && contact.presence.online === false
    readonly property bool offlineIndicator: config === null || config.offlineMsgIndicatorEnabled === true
    readonly property bool supportsOfflineMessages: chat !== null && chat.supportsOfflineMessages === true
    readonly property string contactName: contact !== null ? contact.uiName : ""
    readonly property bool roomNotExistent: chat !== null && chat.roomNotExistent === true
    readonly property bool conferenceInfoMissing: window !== null && window.audioEnabled && session !== null
                                                  && session.isMyRoom === true && session.myRoomConfNumberDefined === false
                                                  && chat !== null && chat.isRoomOwner === true && !roomNotExistent
    readonly property bool conferenceInfoFromProvider: config !== null && (config.conferenceBridgeAutoDetect === true
                                                                           || config.roomsUseQDM === true)
    readonly property QtObject webcollab: session && session.webcollab ? session.webcollab : null
    readonly property bool shareInError: webcollab !== null && webcollab.isUsingNewLibrary === true && shareTypes
                                         && shareTypes.Error !== undefined && webcollab.state === shareTypes.Error
    readonly property string shareError: shareInError && window.dxvError ? window.dxvError : ""

    signal preferenceActivated()

    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }

    readonly property string offlineText: {
        languageChange
        if (!oneToOne || !contactOffline || !offlineIndicator)
            return ""
        if (!chatActionEnabled)
            return qsTr("You are offline")
        var name = ("\u2068" + escaped(contactName) + "\u2069")
        if (supportsOfflineMessages)
            return qsTr("%1 is offline. The messages are delivered when %2 comes online.").arg(name).arg(name)
        return qsTr("%1 is offline. The messages might not be delivered.").arg(name)
    }
    readonly property string conferenceText: {
        languageChange
        if (!conferenceInfoMissing)
            return ""
        var detail = conferenceInfoFromProvider
                ? qsTr("Please contact your service provider.")
                : qsTr("To enable audio functionality, please enter your conference information under %1 Preferences%2.")
                  .arg("<a href=\"preferences\" style=\"color:" + linkColor + "; text-decoration:none\">").arg("</a>")
        return qsTr("Audio conference information has not been provided. %1").arg(detail)
    }
    readonly property string notAContactText: {
        languageChange
        return oneToOne && notAContact ? qsTr("%1 is not in your contacts.").arg(("\u2068" + escaped(contactName) + "\u2069")) : ""
    }
    readonly property var lines: {
        var result = []
        if (notAContactText !== "")
            result.push(notAContactText)
        if (offlineText !== "")
            result.push(offlineText)
        if (roomNotExistent)
            result.push(qsTr("Chat room no longer exists") + languageChange)
        if (conferenceText !== "")
            result.push(conferenceText)
        if (shareError !== "")
            result.push(escaped(shareError))
        return result
    }
    readonly property bool shown: lines.length > 0

    height: shown ? Math.max(20, label.height + 6) : 0
    clip: true
    color: K.Style.colors.lightBackground

    Behavior on height {
        NumberAnimation { duration: 300 }
    }

    Text {
        id: label
        objectName: "warningText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        y: 3
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        font.family: K.Style.fontFamily
        font.pixelSize: 11
        color: K.Style.colors.darkText
        text: bar.lines.join("<br>")
        onLinkActivated: bar.preferenceActivated()
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: K.Style.colors.mediumDivider
    }
}
