import QtQuick 2.15
import Kalvos 1.0 as K
import controls.ScrollBar 1.0

// The contact card (rootWindow: QML::ContactCard): the presence header outside edit and add mode,
// one field per row of the card's fields model, and the footer with the card's commands. Names and
// addresses are other people's data: every text shows as plain text.
Rectangle {
    id: root
    objectName: "contactCard"

    readonly property var card: rootWindow
    readonly property var contact: card ? card.contact : null
    readonly property bool editing: card !== null && (card.editMode || card.addMode)
    // Bumped whenever which field opens a group may have changed.
    property int groupingRevision: 0
    // The phone field shown bold: the first of work phone, extension, mobile and personal phone
    // that has a text; -1 for none.
    property int boldPhoneType: -1
    property bool anyFieldHasValue: false

    color: zarnStyle.colors.whiteBackground

    function fieldItems() {
        var items = []
        for (var i = 0; i < fields.count; ++i) {
            if (fields.itemAt(i))
                items.push(fields.itemAt(i))
        }
        return items
    }

    function updatePhoneBolding() {
        var texts = {}
        var any = false
        var items = fieldItems()
        for (var i = 0; i < items.length; ++i) {
            texts[items[i].fieldType] = items[i].text
            if (items[i].text.length > 0)
                any = true
        }
        var bold = -1
        var phones = [K.FieldData.WorkPhoneField, K.FieldData.ExtensionField, K.FieldData.MobilePhoneField,
                      K.FieldData.PersonalPhoneField]
        for (var p = 0; p < phones.length && bold < 0; ++p) {
            if (texts[phones[p]] !== undefined && texts[phones[p]].length > 0)
                bold = phones[p]
        }
        boldPhoneType = bold
        anyFieldHasValue = any
    }

    // A field opens its group when it is the first row, or when walking back a row of another
    // group comes before any visible row of its own.
    function opensGroup(row) {
        var own = fields.itemAt(row)
        if (!own)
            return row === 0
        for (var i = row - 1; i >= 0; --i) {
            var earlier = fields.itemAt(i)
            if (!earlier)
                continue
            if (earlier.fieldGroup !== own.fieldGroup)
                return true
            if (earlier.visible)
                return false
        }
        return true
    }

    function saveFields() {
        var items = fieldItems()
        for (var i = 0; i < items.length; ++i)
            items[i].save()
    }

    function restoreFields() {
        var items = fieldItems()
        for (var i = 0; i < items.length; ++i)
            items[i].restore()
    }

    // Tab and Backtab go through the visible editable fields and, past the last (before the
    // first), on to the card's buttons.
    function moveFocus(row, forward) {
        var count = fields.count
        for (var at = row + (forward ? 1 : -1); at >= 0 && at < count; at += forward ? 1 : -1) {
            var next = fields.itemAt(at)
            if (next && next.visible && next.editable) {
                next.takeFocus()
                flick.contentY = Math.max(0, Math.min(next.y, flick.contentHeight - flick.height))
                return
            }
        }
        var beyond = forward ? footer.nextItemInFocusChain(true) : fields.itemAt(row).nextItemInFocusChain(false)
        if (beyond)
            beyond.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    Connections {
        target: root.card
        function onGroupingsChanged() { root.groupingRevision++ }
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: scrollBar.left; top: parent.top; bottom: footer.top; bottomMargin: 15 }
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: flick.width
            spacing: 5

            ContactCardPresenceInfo {
                id: presenceInfo
                width: column.width
                visible: !root.editing
                contact: root.contact
                card: root.card
                helper: qmlHelper
                presenceTexts: presenceHelper
            }

            Rectangle {
                width: column.width - 10
                height: 2
                visible: !root.editing
                color: zarnStyle.colors.highlightText
            }

            Repeater {
                id: fields
                model: root.card ? root.card.fieldsModel : null

                delegate: ContactCardField {
                    objectName: "field_" + model.fieldType
                    width: column.width
                    card: root.card
                    contact: root.contact
                    fieldType: model.fieldType
                    fieldGroup: model.fieldGroup
                    fieldName: model.fieldName
                    fieldEditable: model.fieldEditable
                    bold: fieldType === root.boldPhoneType
                    topMargin: root.groupingRevision >= 0 && root.opensGroup(index) ? 15 : 3
                    onTextChanged: root.updatePhoneBolding()
                    onVisibleChanged: root.groupingRevision++
                    onTabPressed: root.moveFocus(index, forward)
                }
            }
        }
    }

    ScrollBar {
        id: scrollBar
        anchors { top: flick.top; bottom: flick.bottom; right: parent.right }
        usedWithListView: false
        flickableArea: flick
    }

    ContactCardFooter {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        card: root.card
        contact: root.contact
        helper: qmlHelper
        anyFieldHasValue: root.anyFieldHasValue
        onSaveFieldsRequested: root.saveFields()
        onRestoreFieldsRequested: root.restoreFields()
    }

    Component.onCompleted: updatePhoneBolding()
}
