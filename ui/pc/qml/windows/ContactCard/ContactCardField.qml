import QtQuick 2.15
import Kalvos 1.0 as K

// One field of the contact card: its name and the card's contact's value, editable in edit or add
// mode as the card's fields model allows. The value is someone's data: plain text.
Item {
    id: field

    property var card: null
    property var contact: null
    property int fieldType: 0
    property int fieldGroup: 0
    property string fieldName: ""
    property bool fieldEditable: false
    property bool bold: false
    property int topMargin: 3
    readonly property alias text: input.text
    readonly property bool editing: card !== null && (card.editMode || card.addMode)
    readonly property int key: card ? card.propertyKey(fieldType) : 0
    readonly property string contactValue: {
        if (!contact || key <= 0)
            return ""
        var value = contact.properties[String(key)]
        return value === undefined || value === null ? "" : String(value)
    }
    // With XMPP the IM address is the contact's identity: only a new contact's, until it is set.
    readonly property bool editable: {
        if (!card)
            return false
        if (fieldType === K.FieldData.JidField && card.xmppEnabled)
            return card.addMode && contact !== null && contact.jid.length === 0
        return editing && fieldEditable
    }

    signal tabPressed(bool forward)

    function save() {
        if (card && fieldType !== K.FieldData.CollabRoomField)
            card.saveField(fieldType, input.text)
    }

    function restore() {
        input.text = contactValue
    }

    function takeFocus() {
        input.forceActiveFocus()
        input.selectAll()
    }

    visible: input.text.length > 0 || editing
    height: visible ? Math.max(nameText.paintedHeight, 22) + topMargin + 3 : 0

    onContactValueChanged: {
        if (!input.activeFocus)
            input.text = contactValue
    }
    // Leaving edit mode shows the contact as it is: a save shows when the service reports it.
    onEditingChanged: {
        if (!editing)
            input.text = contactValue
    }
    Component.onCompleted: input.text = contactValue

    Text {
        id: nameText
        objectName: "fieldName"
        anchors { left: parent.left; leftMargin: 5; top: parent.top; topMargin: field.topMargin }
        width: 115
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.family: K.Style.fontFamily
        color: K.Style.colors.highlightText
        text: field.fieldName
    }

    Rectangle {
        id: frame
        anchors { left: nameText.right; leftMargin: 10; right: parent.right; rightMargin: 15; top: nameText.top }
        height: 22
        visible: field.editing
        color: field.editable ? K.Style.colors.whiteBackground : K.Style.colors.mediumBackground
        border.color: field.editable ? K.Style.colors.activeBackground : K.Style.colors.mediumDivider
    }

    TextInput {
        id: input
        objectName: "fieldInput"
        anchors { left: frame.left; leftMargin: 4; right: frame.right; rightMargin: 4; verticalCenter: frame.verticalCenter }
        clip: true
        readOnly: !field.editable
        activeFocusOnPress: field.editable
        // Tab goes through the fields the user can change.
        activeFocusOnTab: field.editable && field.visible
        maximumLength: 100
        selectByMouse: field.editable
        font.pixelSize: 12
        font.family: K.Style.fontFamily
        font.italic: field.editing && !field.editable
        font.bold: field.bold
        color: field.editing && !field.editable ? K.Style.colors.lightText : K.Style.colors.blackText

        onTextChanged: {
            if (!field.editable) {
                cursorPosition = 0
                return
            }
            // A pasted line break would end the field: the first carriage return goes and the
            // first line feed becomes a blank.
            var cleaned = text.replace("\r", "").replace("\n", " ")
            if (cleaned !== text)
                text = cleaned
        }
        onActiveFocusChanged: {
            if (activeFocus || !field.card || !field.card.addMode)
                return
            field.save()
            var type = field.fieldType
            var syncs = (type === K.FieldData.JidField && field.card.xmppEnabled) || type === K.FieldData.EmailField
                || type === K.FieldData.WorkPhoneField || type === K.FieldData.ExtensionField
            if (syncs && field.card.syncingPossible)
                field.card.trySyncing(type)
        }
        Keys.onTabPressed: field.tabPressed(true)
        Keys.onBacktabPressed: field.tabPressed(false)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            cursorShape: field.editable ? Qt.IBeamCursor : Qt.ArrowCursor
        }
    }
}
