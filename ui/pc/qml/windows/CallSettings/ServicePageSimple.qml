import QtQuick 2.15
import controls.CheckBox 1.0
import Kalvos 1.0 as K

// A page of one call service that is on or off (do not disturb, hide number).
Item {
    id: page

    property var ssController: null
    property var anywhereController: null
    property var ringController: null
    property var settingsWindow: null
    // The window whose language-change text the texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property K.QmlHelper helper: null
    // The server's name of the service and the check box's text.
    property string serviceName
    property string checkText

    function activate() {
        link.activate()
    }

    CallServiceLink {
        id: link
        languageWindow: page.languageWindow
        ssController: page.ssController
        serviceName: page.serviceName
        onRefreshed: stateBox.checked = link.serviceState === 1
    }

    Column {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 12

        PageMessage {
            objectName: "statusText"
            width: parent.width
            text: (!link.exists ? qsTr("Service is not available for this account")
                : !link.fetched && link.errorText === "" ? qsTr("Fetching service state...") : "")
                   + (page.languageWindow ? page.languageWindow.languageChangeProperty : "")
        }

        Checkbox {
            id: stateBox
            objectName: "stateBox"
            visible: link.fetched
            helper: page.helper
            label: page.checkText
            checked: link.serviceState === 1
            onClicked: link.change(checked ? 1 : 0, "")
        }

        PageMessage {
            objectName: "errorText"
            width: parent.width
            text: link.errorText
            color: K.Style.colors.errorText
        }
    }
}
