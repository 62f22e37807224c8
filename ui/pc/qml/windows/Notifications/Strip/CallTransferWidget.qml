import QtQuick 2.15
import Kalvos 1.0 as K
import windows.CommunicationsWindow.ContactSelection 1.0

// The transfer panel: hand the call to someone now (blind) or talk to them first (attended).
Item {
    id: transfer

    property QtObject session: null
    property QtObject contacts: null
    // The configuration's transfer kind (ConfigXML.CallTransferType).
    property int transferType: 0
    property bool ivqCall: false
    property bool videoCallOffered: false
    property bool videoCallEnabled: false
    property K.QmlHelper helper: null

    signal searchTextEdited(string text)
    signal closed()
    signal showTooltip(string text)
    signal hideTooltip()

    // The search field takes the keys.
    function takeKeys() {
        selection.takeKeys()
    }
    function cancel() {
        if (session) {
            var other = session.getCallTransferAssociatedSession()
            if (other)
                other.setCallTransferAssociatedSession(null, false)
            session.setCallTransferAssociatedSession(null, true)
        }
        closed()
    }

    Connections {
        target: transfer.session
        ignoreUnknownSignals: true
        function onTransferFailed() {
            selection.enabled = true
        }
        function onTransferDone() {
            selection.enabled = true
            transfer.closed()
        }
    }

    ContactSelectionWidget {
        id: selection
        objectName: "transferSelection"
        anchors.fill: parent
        title: qsTr("Transfer Call")
        firstButtonText: qsTr("Transfer Now")
        firstButtonTip: qsTr("Transfer Now")
        firstButtonShown: transfer.transferType === K.ConfigXML.BlindCT || transfer.transferType === K.ConfigXML.FullCT
        attendedShown: transfer.transferType === K.ConfigXML.TalkFirstCT || transfer.transferType === K.ConfigXML.FullCT
        keepsFields: true
        ivqCall: transfer.ivqCall
        videoCallOffered: transfer.videoCallOffered
        videoCallEnabled: transfer.videoCallEnabled
        secondCallUnderWay: transfer.session !== null && transfer.session.hasAssociatedSecondCall === true
        contacts: transfer.contacts
        session: transfer.session
        helper: transfer.helper
        onSearchTextEdited: text => transfer.searchTextEdited(text)
        onFirstButtonClicked: (number, contactId) => {
            selection.enabled = false
            transfer.session.transferCall(number)
        }
        onCancelled: transfer.cancel()
        onShowTooltip: text => transfer.showTooltip(text)
        onHideTooltip: transfer.hideTooltip()
    }
}
