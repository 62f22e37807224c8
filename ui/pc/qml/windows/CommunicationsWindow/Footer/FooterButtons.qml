import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Button 1.0
import components 1.0

// The footer's right end, right to left: Options, the speaker volume, the microphone and the dial
// pad. A hidden button takes no room.
Row {
    id: footerButtons

    property K.QmlHelper helper: null
    property bool hasCall: false
    property int callState: K.Call.NotInACall
    property bool soundControlsEnabled: false
    property bool microphoneMuted: false
    property bool optionsMenuVisible: false
    property bool dialpadVisible: false
    // The speaker's volume and mute; without it the slider is hidden.
    property QtObject volumeHelper: null
    property int buttonSize: 35
    // The dial pad button ignores clicks this long after it lit up or went dark: the dial pad
    // hides itself when the press on this button takes its activation away.
    property int dialpadClickGuard: 250
    // What the log says about the microphone button's enabled state (no tones, no names).
    property string traceText: ""

    readonly property bool muteEnabled: {
        var enabled = callState === K.Call.InACall && soundControlsEnabled
        console.debug(traceText + " state " + callState + " enableSoundControls " + soundControlsEnabled)
        return enabled
    }

    signal optionsClicked()
    signal muteClicked(bool mute)
    signal dialpadToggled(bool visible)
    signal showTooltip(string text)
    signal hideTooltip()

    Button {
        id: dialpadButton
        objectName: "dialpadButton"
        keyboardFocusable: true
        visible: footerButtons.hasCall
        width: footerButtons.buttonSize
        height: footerButtons.buttonSize
        image_base: "qrc:/windows/CommunicationsWindow/comm_dialpad"
        helper: footerButtons.helper
        active: footerButtons.dialpadVisible
        useActive: true
        hoverColor: K.Style.colors.bottomBarHoverButtonBackground
        activeColor: K.Style.colors.bottomBarActiveButtonBackground
        useHoverBackground: true
        label.text: helper && helper.checkResource(image_base + "_normal.png") ? "" : qsTr("Keys")
        label.font.pixelSize: 10

        onActiveChanged: activeChange.restart()
        onClicked: {
            footerButtons.hideTooltip()
            if (!activeChange.running)
                footerButtons.dialpadToggled(!footerButtons.dialpadVisible)
        }
        onEntered: footerButtons.showTooltip(qsTr("Dialpad"))
        onExited: footerButtons.hideTooltip()

        Timer {
            id: activeChange
            interval: footerButtons.dialpadClickGuard
        }
    }
    Item {
        visible: dialpadButton.visible
        width: 1
        height: 1
    }

    Button {
        id: muteButton
        objectName: "muteButton"
        keyboardFocusable: true
        visible: footerButtons.hasCall
        width: footerButtons.buttonSize
        height: footerButtons.buttonSize
        image_base: "qrc:/windows/CommunicationsWindow/comm_mute"
        helper: footerButtons.helper
        enabled: footerButtons.muteEnabled
        active: footerButtons.callState !== K.Call.NotInACall && footerButtons.microphoneMuted
        useActive: true
        hoverColor: K.Style.colors.bottomBarHoverButtonBackground
        activeColor: K.Style.colors.bottomBarActiveButtonBackground
        useHoverBackground: true
        label.text: helper && helper.checkResource(image_base + "_normal.png") ? "" : qsTr("Mute")
        label.font.pixelSize: 10

        onClicked: {
            footerButtons.hideTooltip()
            footerButtons.muteClicked(!footerButtons.microphoneMuted)
        }
        onEntered: footerButtons.showTooltip(active ? qsTr("Unmute Microphone") : qsTr("Mute Microphone"))
        onExited: footerButtons.hideTooltip()
    }
    Item {
        visible: muteButton.visible
        width: 10
        height: 1
    }

    VolumeSlider {
        objectName: "volumeSlider"
        anchors.verticalCenter: parent.verticalCenter
        visible: footerButtons.volumeHelper !== null && footerButtons.hasCall
        volumeHelper: footerButtons.volumeHelper
        helper: footerButtons.helper
        onShowTooltip: text => footerButtons.showTooltip(text)
        onHideTooltip: footerButtons.hideTooltip()
    }
    Item {
        visible: footerButtons.volumeHelper !== null && footerButtons.hasCall
        width: 5
        height: 1
    }

    Button {
        objectName: "optionsButton"
        keyboardFocusable: true
        width: footerButtons.buttonSize
        height: footerButtons.buttonSize
        image_base: "qrc:/windows/options"
        helper: footerButtons.helper
        active: footerButtons.optionsMenuVisible
        useActive: true
        hoverColor: K.Style.colors.bottomBarHoverButtonBackground
        activeColor: K.Style.colors.bottomBarActiveButtonBackground
        useHoverBackground: true
        label.text: helper && helper.checkResource(image_base + "_normal.png") ? "" : "\u2026"
        label.font.pixelSize: 14

        onClicked: {
            footerButtons.hideTooltip()
            footerButtons.optionsClicked()
        }
        onEntered: footerButtons.showTooltip(qsTr("Options"))
        onExited: footerButtons.hideTooltip()
    }
}
