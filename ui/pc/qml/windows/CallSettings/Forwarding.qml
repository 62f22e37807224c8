import QtQuick 2.15
import Kalvos 1.0 as K

// The call forwarding page: one item per forwarding service the account has.
Item {
    id: page

    property var ssController: null
    property var anywhereController: null
    property var ringController: null
    property var settingsWindow: null
    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property K.QmlHelper helper: null

    readonly property var items: [always, busy, noAnswer, notReachable]
    readonly property bool anyService: always.exists || busy.exists || noAnswer.exists || notReachable.exists

    function activate() {
        for (let i = 0; i < items.length; ++i)
            items[i].activate()
    }

    // One editor at a time.
    function closeOthers(opened) {
        for (let i = 0; i < items.length; ++i) {
            if (items[i] !== opened)
                items[i].closeEditor()
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 12

        ServiceItemForwarding {
            languageWindow: page.languageWindow
            id: always
            objectName: "forwardAlways"
            width: parent.width
            ssController: page.ssController
            helper: page.helper
            serviceName: "Call Forwarding Always"
            numberAttribute: "forwardToPhoneNumber"
            label: qsTr("Always forward: ") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            onEditStarted: page.closeOthers(always)
        }

        ServiceItemForwarding {
            languageWindow: page.languageWindow
            id: busy
            objectName: "forwardBusy"
            width: parent.width
            ssController: page.ssController
            helper: page.helper
            serviceName: "Call Forwarding Busy"
            numberAttribute: "forwardToPhoneNumber"
            label: qsTr("Forward when busy: ") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            onEditStarted: page.closeOthers(busy)
        }

        ServiceItemForwarding {
            languageWindow: page.languageWindow
            id: noAnswer
            objectName: "forwardNoAnswer"
            width: parent.width
            ssController: page.ssController
            helper: page.helper
            serviceName: "Call Forwarding No Answer"
            numberAttribute: "forwardToPhoneNumber"
            label: qsTr("Forward when unanswered: ") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            onEditStarted: page.closeOthers(noAnswer)
        }

        ServiceItemForwarding {
            languageWindow: page.languageWindow
            id: notReachable
            objectName: "forwardNotReachable"
            width: parent.width
            ssController: page.ssController
            helper: page.helper
            serviceName: "Call Forwarding Not Reachable"
            numberAttribute: "forwardToPhoneNumber"
            label: qsTr("Forward when unreachable: ") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
            onEditStarted: page.closeOthers(notReachable)
        }

        PageMessage {
            objectName: "missingText"
            width: parent.width
            text: (page.anyService ? "" : qsTr("No forwarding services available for this account")) + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
        }
    }
}
