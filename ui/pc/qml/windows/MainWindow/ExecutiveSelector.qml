import QtQuick 2.15
import Kalvos 1.0 as K

// Above the bottom bar: on whose behalf the user's calls go out ("Call As:"), and a menu of the
// executives to choose from. Shown in the contacts and dial-pad panes when there is a choice.
// Names are other people's: plain text.
Rectangle {
    id: selector

    // The executives to call for; null without them.
    property QtObject executives: null
    // The pane the main window shows.
    property string viewState: ""
    // The executive the calls go out for; null for the user's own calls.
    property QtObject callContact: null
    // The main window: its callAsExecutiveMenu() is the menu the entries go into.
    property QtObject window: null
    // Own calls are always one choice: a single executive already makes two.
    readonly property bool choice: executives !== null && counter.count > 0
    readonly property string languageChange: window ? window.languageChangeProperty || "" : ""

    height: visible ? 20 : 0
    visible: choice && (viewState === "contactsView" || viewState === "dialpadView")
    color: K.Style.colors.whiteBackground

    // Counts the executives.
    Repeater {
        id: counter
        model: selector.executives
        delegate: Item {}
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: K.Style.colors.darkDivider
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: K.Style.colors.darkDivider
    }

    Row {
        id: row
        anchors { fill: parent; leftMargin: 10; rightMargin: 3 }
        spacing: 5

        Text {
            id: label
            objectName: "callAsLabel"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            font.family: K.Style.fontFamily
            font.pixelSize: 12
            color: K.Style.colors.blackText
            text: qsTr("Call As:") + selector.languageChange
        }
        Text {
            id: name
            objectName: "callAsName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth + 1, row.width - label.width - arrow.width - 2 * row.spacing))
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: K.Style.fontFamily
            font.pixelSize: 11
            color: selector.callContact && selector.callContact.isExecutive ? K.Style.colors.errorText
                                                                            : K.Style.colors.blackText
            text: selector.callContact ? selector.callContact.uiName : qsTr("Myself") + selector.languageChange
        }
        Text {
            id: arrow
            objectName: "callAsArrow"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            font.pixelSize: 8
            color: K.Style.colors.blackText
            text: "\u25BC"
        }
    }

    MouseArea {
        objectName: "callAsButton"
        x: row.x + name.x
        width: arrow.x + arrow.width - name.x
        height: parent.height
        onClicked: {
            if (!menu.menu && selector.window)
                menu.menu = selector.window.callAsExecutiveMenu()
            var point = name.mapToItem(null, 0, 0)
            menu.showPopup(Qt.point(point.x, point.y))
        }
    }

    K.Menu {
        id: menu
        objectName: "callAsMenu"
        model: selector.executives
        Component.onCompleted: setUseUiName(true)
    }
}
