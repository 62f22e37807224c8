import QtQuick 2.15
import Kalvos 1.0 as K
import windows.CommunicationsWindow.ContactSelection 1.0

// The add-participants panel: a contact or a number joins the communication.
Item {
    id: addParticipant

    property QtObject session: null
    property QtObject contacts: null
    property bool ivqCall: false
    property K.QmlHelper helper: null

    signal searchTextEdited(string text)
    signal add(string number, int contactId)
    signal closed()
    signal showTooltip(string text)
    signal hideTooltip()

    // The search field takes the keys.
    function takeKeys() {
        selection.takeKeys()
    }
    // Empties the fields, as a cancel does.
    function clearFields() {
        selection.clearFields()
    }

    ContactSelectionWidget {
        id: selection
        objectName: "addParticipantsSelection"
        anchors.fill: parent
        title: qsTr("Add people to communication")
        firstButtonText: qsTr("Add")
        firstButtonTip: qsTr("Add")
        ivqCall: addParticipant.ivqCall
        contacts: addParticipant.contacts
        session: addParticipant.session
        helper: addParticipant.helper
        onSearchTextEdited: text => addParticipant.searchTextEdited(text)
        onFirstButtonClicked: (number, contactId) => addParticipant.add(number, contactId)
        onCancelled: addParticipant.closed()
        onShowTooltip: text => addParticipant.showTooltip(text)
        onHideTooltip: addParticipant.hideTooltip()
    }
}
