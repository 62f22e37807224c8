import QtQuick 2.15
import Kalvos 1.0 as K
import controls.EditBox 1.0
import windows.Notifications.Strip 1.0

// Picks a contact or a number for the call: a search field over the window's contact list, a
// number chooser filled from the contact chosen, and the panel's buttons (its own first button and,
// where offered, the attended audio and video calls). It opens with the keys in its search field.
Rectangle {
    id: selection

    function takeKeys() {
        searchField.forceActiveFocus()
    }
    onVisibleChanged: {
        if (visible)
            takeKeys()
    }
    Component.onCompleted: {
        if (visible)
            takeKeys()
    }

    property string title: ""
    property string firstButtonText: ""
    property string firstButtonTip: ""
    property bool firstButtonShown: true
    // The transfer panel keeps what was typed after its first button.
    property bool keepsFields: false
    property bool attendedShown: false
    // The session's call is placed through the desk phone.
    property bool ivqCall: false
    property bool videoCallOffered: false
    property bool videoCallEnabled: false
    // A consultation call is under way: the fields and the attended buttons are locked.
    property bool secondCallUnderWay: false
    property QtObject contacts: null
    property QtObject session: null
    // The view's helper: the contacts' small presence icons.
    property K.QmlHelper helper: null

    property int contactId: -1
    readonly property bool listOpen: resultList.visible
    readonly property bool hasSearchText: searchField.text.length > 0
    readonly property bool canAct: hasSearchText && !listOpen
    property bool choosing: false
    property int numberCount: 0

    signal firstButtonClicked(string number, int contactId)
    signal cancelled()
    signal searchTextEdited(string text)
    signal showTooltip(string text)
    signal hideTooltip()

    function clearFields() {
        choosing = true
        searchField.text = ""
        choosing = false
        setNumbers([])
        contactId = -1
    }
    function setNumbers(list) {
        numbers.setItems(list)
        numberCount = list.length
    }
    function cancel() {
        clearFields()
        cancelled()
    }
    // The chooser's text, or what was typed; "Work: 123" gives "123", an address stays whole.
    function selectedNumber() {
        var number = numbers.text
        if (number.length === 0) {
            number = searchField.text
            contactId = -1
        }
        if (number.indexOf("sip:") < 0 && number.indexOf(": ") >= 0)
            number = number.substring(number.indexOf(": ") + 2)
        return number
    }
    function numberChoices(contact) {
        var choices = []
        var work = contact.propertyText(20)
        var mobile = contact.propertyText(21)
        var personal = contact.propertyText(22)
        var extension = contact.propertyText(23)
        var uri = contact.propertyText(2)
        if (uri.length > 0) {
            var at = uri.indexOf("@")
            var user = uri.substring(uri.indexOf(":") + 1, at >= 0 ? at : uri.length)
            var known = user.length > 0 && (work.indexOf(user) >= 0 || mobile.indexOf(user) >= 0
                                            || personal.indexOf(user) >= 0)
            if (!known)
                choices.push(uri)
        }
        if (work.length > 0)
            choices.push(qsTr("Work%1%2").arg(": ").arg(work))
        if (extension.length > 0)
            choices.push(qsTr("Extension%1%2").arg(": ").arg(extension))
        if (mobile.length > 0)
            choices.push(qsTr("Mobile%1%2").arg(": ").arg(mobile))
        if (personal.length > 0)
            choices.push(qsTr("Personal%1%2").arg(": ").arg(personal))
        return choices
    }
    function choose(contact) {
        if (!contact)
            return
        setNumbers(numberChoices(contact))
        choosing = true
        searchField.text = contact.uiName
        choosing = false
        contactId = contact.id
        closeList()
        firstButtonOrNext().forceActiveFocus()
    }
    function closeList() {
        resultList.currentIndex = -1
        resultList.open = false
    }
    function firstButtonOrNext() {
        return firstButton.visible ? firstButton : attendedAudio
    }
    function triggerFirst() {
        if (!canAct)
            return
        var number = selectedNumber()
        firstButtonClicked(number, contactId)
        if (!keepsFields)
            cancel()
    }

    color: "transparent"
    border.width: 2
    border.color: K.Style.colors.mediumDivider
    // Escape closes the result list, and then does what the title's [Cancel] does (the strip
    // keeps it from the window).
    Keys.onEscapePressed: cancel()

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        color: K.Style.colors.darkBackground
        opacity: 0.9
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 6
        spacing: 6

        Text {
            objectName: "selectionTitle"
            width: parent.width
            textFormat: Text.StyledText
            font.family: K.Style.fontFamily
            font.pixelSize: 12
            font.bold: true
            color: K.Style.colors.whiteText
            linkColor: K.Style.colors.highlightText
            text: selection.title + qsTr("%1 [Cancel]%2").arg("<a href=\"cancel\" style=\"text-decoration:none\">").arg("</a>")
            onLinkActivated: selection.cancel()
        }

        Row {
            id: fields
            width: parent.width
            // The number box takes the height its text needs.
            height: Math.max(20, numbers.implicitHeight)
            spacing: 10
            enabled: !selection.secondCallUnderWay

            Rectangle {
                id: searchBox
                anchors.verticalCenter: parent.verticalCenter
                width: (fields.width - fields.spacing) / 2
                height: 20
                radius: 4
                color: K.Style.colors.inputFieldBackground

                BackgroundTextInput {
                    id: searchField
                    objectName: "selectionSearchField"
                    activeFocusOnTab: true
                    anchors { left: parent.left; right: clearImage.left; leftMargin: 5; rightMargin: 2; verticalCenter: parent.verticalCenter }
                    font.pixelSize: 11
                    emptyTextFontSize: 11
                    emptyText: qsTr("Search and Dial")
                    clip: true
                    onTextChanged: {
                        selection.searchTextEdited(text)
                        if (!selection.choosing)
                            selection.setNumbers([])
                        resultList.open = text.length > 0 && resultList.count > 0
                        // A list that opens has no current row until the user moves to one.
                        resultList.currentIndex = -1
                    }
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            selection.closeList()
                    }
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Down && resultList.open) {
                            resultList.currentIndex = Math.min(resultList.currentIndex + 1, resultList.count - 1)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Up && resultList.open) {
                            resultList.currentIndex = resultList.currentIndex < 0 ? resultList.count - 1
                                                                                  : Math.max(resultList.currentIndex - 1, 0)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Escape && resultList.open) {
                            selection.closeList()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            event.accepted = true
                            if (resultList.open && resultList.currentItem) {
                                selection.choose(resultList.currentItem.contact)
                            } else if (resultList.open) {
                                selection.closeList()
                                selection.firstButtonOrNext().forceActiveFocus()
                            } else if (selection.hasSearchText) {
                                selection.triggerFirst()
                            }
                        }
                    }
                }
                Image {
                    id: clearImage
                    objectName: "selectionClear"
                    anchors { right: parent.right; rightMargin: 3; verticalCenter: parent.verticalCenter }
                    readonly property string path: "qrc:/windows/MainWindow/search_close.png"
                    visible: searchField.text.length > 0
                    source: selection.helper !== null && selection.helper.checkResource(path) ? path : ""
                    width: source !== "" ? implicitWidth : 12
                    height: source !== "" ? implicitHeight : 12

                    // Without the theme's image: a cross.
                    Text {
                        anchors.centerIn: parent
                        visible: parent.source === ""
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: K.Style.colors.mediumText
                        text: "\u2715"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: selection.clearFields()
                    }
                }
            }

            Item {
                width: (fields.width - fields.spacing) / 2
                height: fields.height
                opacity: selection.numberCount === 0 ? 0.3 : 1.0

                K.CommWinNumberSelectorComboBox {
                    id: numbers
                    objectName: "commWindowNumberSelectorCombo"
                    anchors.fill: parent
                    editable: false
                }
            }
        }

        Item {
            width: parent.width
            height: parent.height - y
        }
    }

    ListView {
        id: resultList
        objectName: "selectionResults"

        property bool open: false

        x: 8
        y: 54
        z: 2
        width: searchBox.width - 3
        height: Math.min(count, 3) * 18
        visible: open && count > 0
        clip: true
        model: selection.contacts
        currentIndex: -1
        highlightFollowsCurrentItem: true
        boundsBehavior: Flickable.StopAtBounds

        delegate: Rectangle {
            readonly property QtObject contact: model.contact
            objectName: "selectionResult_" + index
            width: resultList.width
            height: 18
            color: ListView.isCurrentItem ? K.Style.colors.activeBackground : K.Style.colors.whiteBackground

            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 3
                spacing: 4
                Image {
                    width: 14
                    height: 15
                    source: parent.parent.contact && parent.parent.contact.presence && selection.helper
                            ? selection.helper.getPresenceIcon(parent.parent.contact.presence.internalPresence, false) : ""
                }
                Text {
                    textFormat: Text.PlainText
                    font.family: K.Style.fontFamily
                    font.pixelSize: 11
                    color: K.Style.colors.blackText
                    text: parent.parent.contact ? parent.parent.contact.uiName : ""
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: selection.choose(parent.contact)
            }
        }
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        spacing: 10

        StripButton {
            id: firstButton
            objectName: "selectionFirstButton"
            width: 140
            visible: selection.firstButtonShown
            enabled: selection.canAct
            keysWhenDisabled: searchField
            text: selection.firstButtonText
            onClicked: selection.triggerFirst()
            onEntered: selection.showTooltip(selection.firstButtonTip)
            onExited: selection.hideTooltip()
        }
        StripButton {
            id: attendedAudio
            objectName: "selectionAttendedAudio"
            width: 140
            visible: selection.attendedShown
            enabled: selection.canAct && !selection.secondCallUnderWay
            keysWhenDisabled: searchField
            text: selection.ivqCall ? qsTr("Attended Audio from Phone") : qsTr("Attended Audio")
            onClicked: selection.session.createSecondCall(selection.selectedNumber(), true)
            onEntered: selection.showTooltip(qsTr("Audio call to selected contact"))
            onExited: selection.hideTooltip()
        }
        StripButton {
            objectName: "selectionAttendedVideo"
            width: 140
            visible: selection.attendedShown && !selection.ivqCall && selection.videoCallOffered
            enabled: selection.canAct && !selection.secondCallUnderWay && selection.videoCallEnabled
            keysWhenDisabled: searchField
            text: qsTr("Attended Video")
            onClicked: selection.session.createSecondCall(selection.selectedNumber(), false)
            onEntered: selection.showTooltip(qsTr("Video call to selected contact"))
            onExited: selection.hideTooltip()
        }
    }
}
