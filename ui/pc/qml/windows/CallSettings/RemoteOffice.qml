import QtQuick 2.15
import Kalvos 1.0 as K

// The remote office page: the service's state and the number calls go to.
Item {
    id: page

    property var ssController: null
    property var anywhereController: null
    property var ringController: null
    property var settingsWindow: null
    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property K.QmlHelper helper: null

    function activate() {
        remoteOffice.activate()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 12

        ServiceItemForwarding {
            id: remoteOffice
            objectName: "remoteOffice"
            width: parent.width
            languageWindow: page.languageWindow
            ssController: page.ssController
            helper: page.helper
            serviceName: "Remote Office"
            numberAttribute: page.settingsWindow ? page.settingsWindow.getNumberAttribute() : ""
            label: qsTr("Service: ") + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
        }

        PageMessage {
            objectName: "missingText"
            width: parent.width
            text: (remoteOffice.exists ? "" : qsTr("Service is not available for this account")) + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
        }
    }
}
