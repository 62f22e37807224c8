import QtQuick 2.15
import Kalvos 1.0 as K
import Zelvana 1.0 as Z
import controls.Button 1.0
import windows.CommunicationsWindow.LeftPane 1.0

// The share section of the left pane (rootWindow is the window) for the second share back end:
// what the share does now, and start or pause, stop, and whether participants may share.
Item {
    id: shareControls
    objectName: "shareControls"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property QtObject dxv: session && session.dxvHandler ? session.dxvHandler : null
    readonly property QtObject webcollab: session && session.webcollab ? session.webcollab : null
    readonly property string languageChange: window ? window.languageChangeProperty : ""
    readonly property var shareTypes: {
        try {
            return K.WebcollabBase
        } catch (e) {
            return null
        }
    }

    function stateIs(key) {
        return webcollab !== null && shareTypes && shareTypes[key] !== undefined && webcollab.state === shareTypes[key]
    }

    readonly property bool open: window !== null && window.sharePanelVisible
    readonly property bool owner: dxv !== null && dxv.isSessionOwner === true
    readonly property bool available: dxv !== null && (owner || dxv.isParticipantShareAvailable === true)
    readonly property bool panelEnabled: available && (owner || dxv.isParticipantShareEnabled === true)
    readonly property bool operational: session !== null && session.isGroup === true ? panelEnabled : available
    readonly property bool shown: open && operational
    readonly property bool sharing: stateIs("Sharing")
    readonly property bool paused: stateIs("SharePaused")
    readonly property bool viewing: stateIs("ViewingShare")
    readonly property bool reconnecting: stateIs("Reconnecting")
    readonly property bool active: sharing || paused || viewing
    readonly property bool allowedToShare: panelEnabled
    readonly property bool floorHolder: webcollab !== null && webcollab.isFloorHolder === true
    readonly property bool backEndBusy: dxv !== null && dxv.isActive === true
    readonly property bool participantsMayShare: dxv !== null && dxv.isParticipantShareEnabled === true
    readonly property string floorHolderName: {
        var participants = session && session.participants ? session.participants : null
        var contact = participants && participants.floorHolderContact ? participants.floorHolderContact : null
        return contact ? contact.uiName : ""
    }
    readonly property string detail: {
        languageChange
        if (!allowedToShare && !viewing)
            return qsTr("view only")
        if (sharing)
            return qsTr("Sharing")
        if (paused)
            return qsTr("Paused")
        if (viewing)
            return qsTr("Viewing %1").arg(floorHolderName !== "" ? qmlHelper.isolated(floorHolderName) : qsTr("Share"))
        if (reconnecting)
            return qsTr("Reconnecting")
        return qsTr("Not Sharing")
    }
    readonly property font labelFont: Qt.font({ family: zarnStyle.fontFamily, pixelSize: 11 })
    readonly property string shareWord: qsTr("Share") + languageChange
    readonly property real buttonWidth: (Math.min(width, 240) - 30 - 17) / 3
    readonly property int lineHeight: 2
    readonly property int paneHeight: header.height + (shown ? buttons.height + 11 : 0) + lineHeight

    function applyHeight() {
        rootView.minimumHeight = Math.round(height)
        rootView.maximumHeight = Math.round(height)
    }

    function applyPreferredSize() {
        var width = rootView.preferredMinSize.width < 0 ? 0 : rootView.preferredMinSize.width
        var height = visible ? header.height + buttons.height + 11 + lineHeight : 0
        rootView.preferredMinSize = Qt.size(width, height)
    }

    visible: dxv !== null && webcollab !== null
    height: paneHeight
    clip: true

    Behavior on height {
        NumberAnimation { duration: 250 }
    }

    onHeightChanged: applyHeight()
    onVisibleChanged: applyPreferredSize()
    Component.onCompleted: {
        applyHeight()
        applyPreferredSize()
    }

    Header {
        id: header
        objectName: "shareHeader"
        width: parent.width
        available: shareControls.available
        headerEnabled: shareControls.operational
        open: shareControls.open
        // The detail gives way, never the word.
        text: {
            var other = shareControls.shareWord + " ()"
            var fitted = rootWindow ? rootWindow.elideToFitWithOtherText(shareControls.detail, shareControls.labelFont,
                                                                         Qt.ElideRight, other, shareControls.labelFont,
                                                                         Math.max(0, Math.floor(labelWidth)))
                                    : shareControls.detail
            return qsTr("%1 (%2)").arg(shareControls.shareWord).arg(fitted)
        }
        onHeaderClicked: rootWindow.sharePanelVisible = !shareControls.open
        onEntered: toolTip.showToolTip(qmlHelper.getSharePanelTooltip(shareControls.open, shareControls.operational,
                                                                      shareControls.viewing))
        onExited: toolTip.hideToolTip()
    }

    Row {
        id: buttons
        x: 17
        anchors.bottom: line.top
        anchors.bottomMargin: 5
        spacing: 10
        height: 24
        opacity: shareControls.shown ? 1.0 : 0.01

        Behavior on opacity {
            NumberAnimation { duration: 250 }
        }

        Button {
            id: playButton
            objectName: "sharePlayButton"
            width: shareControls.buttonWidth
            height: parent.height
            radius: 3
            borderWidth: 1
            borderColor: zarnStyle.colors.lightDivider
            disabledOpacity: 0.1
            helper: qmlHelper
            image_base: shareControls.sharing ? "qrc:/windows/CommunicationsWindow/WebCollab/share_pause"
                                              : "qrc:/windows/CommunicationsWindow/WebCollab/share_play"
            // Without the theme's picture a sign stands in.
            label.text: qmlHelper.checkResource(image_base + "_normal.png") ? "" : shareControls.sharing ? "\u2016" : "\u25B6"
            color: shareControls.sharing ? zarnStyle.colors.activeBackground : "transparent"
            enabled: shareControls.shown && shareControls.allowedToShare && !shareControls.backEndBusy
                     && !shareControls.reconnecting
            onClicked: {
                if (shareControls.sharing)
                    shareControls.webcollab.stopShare()
                else if (shareControls.owner)
                    shareControls.dxv.startShare()
                else
                    shareControls.dxv.requestSharePass()
            }
            onEntered: {
                shareControls.languageChange
                toolTip.showToolTip(shareControls.sharing ? qsTr("Press to pause share")
                                                          : enabled ? qsTr("Press to start share")
                                                                    : qsTr("Share is currently unavailable"))
            }
            onExited: toolTip.hideToolTip()
        }

        Button {
            objectName: "shareStopButton"
            width: shareControls.buttonWidth
            height: parent.height
            radius: 3
            borderWidth: 1
            borderColor: zarnStyle.colors.lightDivider
            disabledOpacity: 0.1
            helper: qmlHelper
            image_base: "qrc:/windows/CommunicationsWindow/WebCollab/share_stop"
            // Without the theme's picture a sign stands in.
            label.text: qmlHelper.checkResource(image_base + "_normal.png") ? "" : "\u25A0"
            enabled: shareControls.shown && shareControls.active && (shareControls.owner || shareControls.floorHolder)
                     && !shareControls.backEndBusy && !shareControls.reconnecting
            onClicked: {
                shareControls.webcollab.stop()
                rootWindow.showNormal()
            }
            onEntered: {
                shareControls.languageChange
                toolTip.showToolTip(enabled ? qsTr("Press to stop share") : qsTr("Currently not sharing"))
            }
            onExited: toolTip.hideToolTip()
        }

        Button {
            objectName: "shareAllowButton"
            width: shareControls.buttonWidth
            height: parent.height
            radius: 3
            borderWidth: 1
            borderColor: zarnStyle.colors.lightDivider
            disabledOpacity: 0.1
            helper: qmlHelper
            image_base: "qrc:/windows/CommunicationsWindow/WebCollab/share_allow"
            // Without the theme's picture a sign stands in.
            label.text: qmlHelper.checkResource(image_base + "_normal.png") ? "" : "\u2714"
            activeColor: zarnStyle.colors.defaultButton
            visible: shareControls.shown && shareControls.dxv !== null && shareControls.dxv.isRoomOwner === true
                     && shareControls.dxv.isParticipantShareAvailable === true
            enabled: !shareControls.reconnecting
            active: !shareControls.participantsMayShare
            onClicked: shareControls.dxv.isParticipantShareEnabled = active
            onEntered: {
                shareControls.languageChange
                toolTip.showToolTip(shareControls.participantsMayShare ? qsTr("Press to prevent participants from sharing")
                                                                       : qsTr("Press to allow participants to share"))
            }
            onExited: toolTip.hideToolTip()
        }
    }

    Rectangle {
        id: line
        anchors.bottom: parent.bottom
        width: parent.width
        height: shareControls.lineHeight
        color: zarnStyle.colors.whiteBackground
    }

    Z.ToolTip {
        id: toolTip
        objectName: "shareControlsToolTip"
    }
}
