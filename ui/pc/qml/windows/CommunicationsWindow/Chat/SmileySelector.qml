import QtQuick 2.15
import Kalvos 1.0 as K

// The emoticons to choose from: a grid over the smileys model (its picture in decoration.fileName,
// its text in display). Choosing one tells the first word of its text.
Rectangle {
    id: selector

    property var model: null

    signal chosen(string word)
    signal showTooltip(string text)
    signal hideTooltip()

    // The text an emoticon puts into the input: its first blank-separated word.
    function firstWord(text) {
        var words = String(text).trim().split(/\s+/)
        return words.length > 0 ? words[0] : ""
    }

    // A resource path (":/...") as the URL an Image takes.
    function imageUrl(path) {
        var text = String(path)
        return text.indexOf(":/") === 0 ? "qrc" + text : text
    }

    width: 130
    height: 155
    color: K.Style.colors.darkBackground

    // Clicks between the cells stay here.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.ArrowCursor
    }

    GridView {
        id: grid
        objectName: "smileyGrid"
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.leftMargin: 10
        cellWidth: 24
        cellHeight: 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: selector.model

        delegate: SmileyDelegate {
            objectName: "smiley_" + index
            imageSource: selector.imageUrl(model.decoration && model.decoration.fileName ? model.decoration.fileName : "")
            smileyText: model.display !== undefined ? String(model.display) : ""
            onChosen: text => selector.chosen(selector.firstWord(text))
            onShowTooltip: text => selector.showTooltip(text)
            onHideTooltip: selector.hideTooltip()
        }
    }
}
