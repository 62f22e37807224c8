import QtQuick 2.15
import Kalvos 1.0 as K
import controls.CheckBox 1.0

// The debug console's check boxes: the four stanza filters (all on at start) and whether the
// window stays on top.
Grid {
    id: filters

    property K.QmlHelper helper: null
    readonly property var enabled: {
        "vcard": vcardBox.checked,
        "privateStorage": privateStorageBox.checked,
        "disco": discoBox.checked,
        "pubsub": pubsubBox.checked
    }
    readonly property alias topMost: topMostBox.checked

    signal topMostClicked(bool checked)

    columns: 3
    columnSpacing: 16
    rowSpacing: 4

    Checkbox {
        id: vcardBox
        objectName: "vcardFilter"
        helper: filters.helper
        checked: true
        label: qsTr("Don't show vcard stanzas")
    }
    Checkbox {
        id: privateStorageBox
        objectName: "privateStorageFilter"
        helper: filters.helper
        checked: true
        label: qsTr("Don't show private storage stanzas")
    }
    Checkbox {
        id: discoBox
        objectName: "discoFilter"
        helper: filters.helper
        checked: true
        label: qsTr("Don't show disco-info stanzas")
    }
    Checkbox {
        id: pubsubBox
        objectName: "pubsubFilter"
        helper: filters.helper
        checked: true
        label: qsTr("Don't show pubsub stanzas")
    }
    Checkbox {
        id: topMostBox
        objectName: "topMost"
        helper: filters.helper
        checked: true
        label: qsTr("Keep window top most")
        onClicked: filters.topMostClicked(checked)
    }
}
