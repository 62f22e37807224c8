import QtQuick 2.15
import Zelvana 1.0
import Kalvos 1.0 as K

// The rules view of the presence rules window: the presence states on the left, the chosen
// state's action on the right.
Rectangle {
    id: container

    readonly property var handler: rootWindow.presenceRulesHandler
    readonly property var uiHelper: rootWindow.presenceRulesUiHelper
    readonly property var rulesModel: handler ? handler.model : null
    readonly property int transactionState: handler ? handler.transactionState : PresenceRulesHandler.None
    readonly property bool xmppConnected: handler ? handler.xmppConnected : false
    readonly property bool savingAllowedByState: transactionState !== PresenceRulesHandler.Saving
                                                 && transactionState !== PresenceRulesHandler.None
    readonly property var selectedRule: stateList.currentItem ? stateList.currentItem.rule : null
    property int previousRow: -1

    function updateSaveEnabled() {
        rootWindow.setSaveEnabled(enabled && savingAllowedByState && rulesModel !== null && rulesModel.hasActions())
    }

    objectName: "rulesContainer"
    color: K.Style.colors.bottomBarBackground
    enabled: xmppConnected && transactionState !== PresenceRulesHandler.ErrorFetching
             && transactionState !== PresenceRulesHandler.ErrorSaving

    onEnabledChanged: updateSaveEnabled()
    onSavingAllowedByStateChanged: updateSaveEnabled()
    Component.onCompleted: updateSaveEnabled()

    Connections {
        target: container.rulesModel
        function onCountChanged() { container.updateSaveEnabled() }
    }

    Connections {
        target: rootWindow
        function onWheel(delta, orientation) {
            if (orientation !== Qt.Vertical)
                return
            var top = Math.max(0, actionArea.contentHeight - actionArea.height)
            actionArea.contentY = Math.min(top, Math.max(0, actionArea.contentY - delta / 3))
        }
    }

    Rectangle {
        id: stateArea

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 140
        color: K.Style.colors.whiteBackground

        ListView {
            id: stateList

            objectName: "stateList"
            anchors.fill: parent
            spacing: 3
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: container.rulesModel
            currentIndex: 0
            onCurrentIndexChanged: {
                if (container.previousRow >= 0 && container.previousRow !== currentIndex && container.rulesModel)
                    container.rulesModel.rollbackInvalidData(container.previousRow)
                container.previousRow = currentIndex
                container.updateSaveEnabled()
            }
            delegate: PresenceRulesDelegate {
                readonly property var rule: model.presence_rule

                width: stateList.width
                current: ListView.isCurrentItem
                icon: rule ? qmlHelper.getIconForPresenceRules(rule.state) : ""
                text: (rule ? rootWindow.getPresenceStateAsString(rule.state) : "") + rootWindow.languageChangeProperty
                onClicked: stateList.currentIndex = index
            }
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: stateArea.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        color: K.Style.colors.lightBackground
        radius: 2

        Flickable {
            id: actionArea

            objectName: "actionArea"
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            interactive: false
            contentHeight: actionColumn.height

            Column {
                id: actionColumn

                width: actionArea.width
                spacing: 4

                Text {
                    objectName: "selectedStateName"
                    width: parent.width
                    font.pixelSize: 11
                    font.bold: true
                    font.family: K.Style.fontFamily
                    text: (container.selectedRule ? rootWindow.getPresenceStateAsString(container.selectedRule.state) : "")
                          + rootWindow.languageChangeProperty
                }

                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: 11
                    font.family: K.Style.fontFamily
                    text: qsTr("Set the presence state to trigger any of the following functions. These rules are secondary to any primary call redirection settings.")
                          + rootWindow.languageChangeProperty
                }

                Repeater {
                    model: 3

                    PresenceRulesActionDelegate {
                        width: actionColumn.width
                        action: index
                        rule: container.selectedRule
                        text: (container.uiHelper ? container.uiHelper.getTextForPresnceRulesAction(index) : "")
                              + rootWindow.languageChangeProperty
                        hasParam: container.uiHelper ? container.uiHelper.presnceRulesActionHasParam(index) : false
                        onModified: container.updateSaveEnabled()
                    }
                }
            }
        }
    }
}
