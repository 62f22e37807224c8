import QtQuick 2.15
import Kalvos 1.0 as K

// A link: its title over its description; a double click opens it.
Rectangle {
    id: row

    property QtObject link: null
    // The row of the list it stands in.
    property int rowIndex: -1
    property string activeLang: ""
    property string defaultLang: ""
    readonly property string title: link ? link.getTitle(activeLang, defaultLang) : ""
    readonly property string description: link ? link.getDescription(activeLang, defaultLang) : ""
    property bool doubleClicked: false

    signal showTooltip(string text)
    signal hideTooltip()
    signal linkChosen(string url, bool targetMain)

    height: 34
    color: mouse.containsMouse ? K.Style.colors.lightActiveBackground : K.Style.colors.whiteBackground

    Column {
        anchors { left: parent.left; leftMargin: 5; right: parent.right; verticalCenter: parent.verticalCenter }
        Text {
            objectName: "linkTitle"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: row.title
            font.pixelSize: 12
            font.family: K.Style.fontFamily
            color: K.Style.colors.highlightText
        }
        Text {
            objectName: "linkDescription"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: row.description
            font.pixelSize: 10
            font.family: K.Style.fontFamily
            color: K.Style.colors.listSecondLineText
        }
    }
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: K.Style.colors.contactListDivider }

    MouseArea {
        id: mouse
        objectName: "linkArea_" + row.rowIndex
        anchors.fill: parent
        hoverEnabled: true
        onEntered: row.showTooltip(row.description.length > 0 ? row.title + "\n" + row.description : row.title)
        onExited: row.hideTooltip()
        onDoubleClicked: row.doubleClicked = true
        onReleased: {
            if (!row.doubleClicked || !row.link)
                return
            row.doubleClicked = false
            var url = row.link.getUrl()
            row.linkChosen(url, row.link.getTarget() === "main")
        }
    }
}
