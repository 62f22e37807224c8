import QtQuick 2.15
import Kalvos 1.0 as K
import windows.CommunicationsWindow.Security 1.0

// The communications window's security bar (rootWindow is the window): the call's and the chat's
// security classifications. It takes the height of what it shows.
Rectangle {
    id: securityBar
    objectName: "securityBar"

    // The window; null while it goes.
    readonly property QtObject window: rootWindow
    readonly property QtObject session: window ? window.session : null
    readonly property QtObject call: session ? session.call : null
    readonly property int callState: call ? call.state : K.Call.NotInACall
    readonly property bool chatBarShown: session !== null && session.chatActive
                                         && session.chatSecurityClassificationsEnabled === true
    readonly property bool callClassificationsEnabled: session !== null
                                                       && session.callSecurityClassificationsEnabled === true
    readonly property bool callBarShown: callState !== K.Call.NotInACall
                                         && (callClassificationsEnabled || (session !== null && session.callRecordingEnabled === true))
    readonly property int contentHeight: flow.height > 0 ? flow.height : 20
    readonly property string languageChange: window ? window.languageChangeProperty : ""

    visible: chatBarShown || callBarShown
    height: contentHeight
    color: zarnStyle.colors.lightBackground

    // The view takes the height of the content.
    onContentHeightChanged: {
        rootView.minimumHeight = contentHeight
        rootView.maximumHeight = contentHeight
    }
    Component.onCompleted: {
        rootView.minimumHeight = contentHeight
        rootView.maximumHeight = contentHeight
    }

    Flow {
        id: flow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 10

        CallSecurityBar {
            id: callBar
            objectName: "callSecurityBar"
            visible: securityBar.callBarShown
            classificationsEnabled: securityBar.callClassificationsEnabled
            changeable: securityBar.callState === K.Call.InACall || securityBar.callState === K.Call.OnHold
                        || securityBar.callState === K.Call.OnHoldByPeer
            subscribed: securityBar.call !== null && securityBar.call.securityClassificationSubscribed === true
            classification: securityBar.call !== null && securityBar.call.inCallSecurityClassification
                            ? securityBar.call.inCallSecurityClassification : ""
            onAreaTextChanged: classificationMenu.setInCallSecurityClassification(areaText)
            onMenuRequested: (x, y) => {
                var point = callBar.mapToItem(null, x, y)
                classificationMenu.menu = rootWindow.callClassificationsMenu()
                classificationMenu.showPopup(Qt.point(point.x, point.y))
            }
        }

        ChatBar {
            objectName: "chatSecurityBar"
            visible: securityBar.chatBarShown
            classification: securityBar.session && securityBar.session.chatSecurityClassification
                            ? securityBar.session.chatSecurityClassification : ""
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: zarnStyle.colors.mediumDivider
    }

    K.SecurityClassificationMenu {
        id: classificationMenu
        objectName: "classificationMenu"
        model: typeof callClassificationsModel !== "undefined" && callClassificationsModel ? callClassificationsModel : null
    }

    Connections {
        target: rootWindow
        function onLanguageChanged() {
            classificationMenu.updateLanguage()
        }
    }
}
