import QtQuick 2.15
import windows.MainWindow.WebButton 1.0

// The handler's groups and links. A chosen link is reported with whether it targets the pane.
ListView {
    id: list

    property QtObject handler: null

    signal showTooltip(string text)
    signal hideTooltip()
    signal linkChosen(string url, bool targetMain)

    clip: true
    model: handler ? handler.model : null
    delegate: Loader {
        id: rowLoader
        width: list.width
        readonly property int rowIndex: index
        sourceComponent: model.itemType === 0 ? groupRow : linkRow
        property var rowGroup: model.group
        property var rowLink: model.link

        Component {
            id: groupRow
            WebGroupDelegate {
                width: list.width
                group: rowGroup
                activeLang: list.handler ? list.handler.activeLang : ""
                defaultLang: list.handler ? list.handler.defaultLang : ""
            }
        }
        Component {
            id: linkRow
            WebLinkDelegate {
                width: list.width
                link: rowLink
                rowIndex: rowLoader.rowIndex
                activeLang: list.handler ? list.handler.activeLang : ""
                defaultLang: list.handler ? list.handler.defaultLang : ""
                onShowTooltip: list.showTooltip(text)
                onHideTooltip: list.hideTooltip()
                onLinkChosen: function(url, targetMain) { list.linkChosen(url, targetMain) }
            }
        }
    }
}
