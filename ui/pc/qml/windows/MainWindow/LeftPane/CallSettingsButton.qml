import QtQuick 2.15
import Kalvos 1.0 as K
import controls.Badge 1.0
import controls.Button 1.0

// The call-settings button: its quick menu switches the server's call services. The toolbar
// helper decides whether the button exists, whether it works and what it tells.
Item {
    id: callSettings

    // The call-settings toolbar helper, or null.
    property QtObject toolbar: null
    // The view's QmlHelper, for the button's images.
    property K.QmlHelper helper: null

    readonly property bool serviceActive: toolbar !== null
                                          && (toolbar.callForwardAlwaysActive || toolbar.doNotDisturbActive
                                              || toolbar.remoteOfficeActive)

    signal showTooltip(string text)
    signal hideTooltip

    implicitWidth: 35
    implicitHeight: 35
    visible: toolbar !== null && toolbar.toolbarEnabled

    Button {
        id: button
        objectName: "button"

        anchors.fill: parent
        keyboardFocusable: true
        image_base: "qrc:/windows/MainWindow/lp_callsettings"
        helper: callSettings.helper
        useActive: true
        active: callSettings.toolbar !== null && callSettings.toolbar.callSettingsMenuVisible
        enabled: callSettings.toolbar !== null && callSettings.toolbar.toolbarEnabled
                 && !callSettings.toolbar.sessionOffline
        onClicked: {
            callSettings.hideTooltip()
            callSettings.toolbar.showCallSettingsMenu()
        }
        onEntered: {
            if (callSettings.toolbar !== null)
                callSettings.showTooltip(callSettings.toolbar.getCallSettingsTooltip())
        }
        onExited: callSettings.hideTooltip()
    }

    Badge {
        objectName: "callSettingsBadge"

        anchors { right: parent.right; top: parent.top }
        badgeText: "-"
        visible: callSettings.serviceActive
    }
}
