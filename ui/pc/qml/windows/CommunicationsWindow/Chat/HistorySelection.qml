import QtQuick 2.15
import Kalvos 1.0 as K

// The history periods above the chat page; the chosen one stays lit.
Item {
    id: selection

    // The chat model's message ages by key (Yesterday, LastWeek, LastMonth, All), or null.
    property var ages: null
    property string languageChange: ""
    property string activeKey: ""

    signal periodChosen(int age)

    height: flow.height + 4

    K.CenteredFlow {
        id: flow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 2
        spacing: 5

        Repeater {
            model: [
                { key: "Yesterday", text: QT_TR_NOOP("Yesterday") },
                { key: "LastWeek", text: QT_TR_NOOP("Last Week") },
                { key: "LastMonth", text: QT_TR_NOOP("Last Month") },
                { key: "All", text: QT_TR_NOOP("All History") }
            ]

            Text {
                objectName: "history_" + modelData.key
                textFormat: Text.PlainText
                font.family: K.Style.fontFamily
                font.pixelSize: 11
                color: selection.activeKey === modelData.key || linkMouse.containsMouse ? K.Style.colors.highlightText
                                                                                       : K.Style.colors.darkText
                text: qsTr(modelData.text) + selection.languageChange

                MouseArea {
                    id: linkMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        var age = selection.ages ? selection.ages[modelData.key] : undefined
                        selection.activeKey = modelData.key
                        if (age !== undefined)
                            selection.periodChosen(age)
                    }
                }
            }
        }
    }
}
