import QtQuick 2.15
// After QtQuick, whose Binding lacks restoreMode.
import QtQml 2.15
import Kalvos 1.0 as K

// What ScrollBar and HScrollBar share: a bar along one side of flickableArea whose slider shows
// the visible part of the content. Clicking the bar jumps there; dragging the slider scrolls.
Item {
    id: bar

    property Item flickableArea: null
    property bool visibilityOverride: false
    property bool usedWithListView: false
    property bool vertical: true

    readonly property real ratio: {
        if (!flickableArea)
            return 1
        if (!vertical)
            return flickableArea.visibleArea.widthRatio
        return flickableArea.contentHeight > 0 ? flickableArea.height / flickableArea.contentHeight : 1
    }
    readonly property real barLength: vertical ? height : width
    readonly property real contentLength: flickableArea ? (vertical ? flickableArea.contentHeight : flickableArea.contentWidth) : 0
    readonly property real viewLength: flickableArea ? (vertical ? flickableArea.height : flickableArea.width) : 0
    readonly property real contentPosition: {
        if (!flickableArea)
            return 0
        return vertical ? flickableArea.contentY - flickableArea.originY : flickableArea.contentX - flickableArea.originX
    }
    readonly property real sliderLength: Math.max(ratio * barLength, 30)
    readonly property real sliderRange: Math.max(0, barLength - sliderLength)
    readonly property bool engaged: barArea.containsMouse || barArea.pressed || sliderArea.pressed
                                    || (flickableArea !== null && flickableArea.moving)

    signal scrollEnded

    function scrollTo(position) {
        if (vertical)
            flickableArea.contentY = position + flickableArea.originY
        else
            flickableArea.contentX = position + flickableArea.originX
    }

    // Where the slider sits while the content position leads.
    function followedPosition() {
        var range = contentLength - viewLength
        if (range <= 0)
            return 0
        return Math.max(0, Math.min(sliderRange, contentPosition / range * sliderRange))
    }

    function clickedAt(along) {
        if (usedWithListView && along <= 0)
            flickableArea.positionViewAtBeginning()
        else
            scrollTo(along / ratio * (contentLength - barLength) / contentLength)
        scrollEnded()
    }

    function draggedTo(along) {
        if (usedWithListView) {
            var count = flickableArea.count
            if (count <= 0)
                return
            if (along >= sliderRange)
                flickableArea.positionViewAtIndex(count - 1, ListView.End)
            else
                flickableArea.positionViewAtIndex(Math.floor(along / barLength * count), ListView.Beginning)
        } else if (sliderRange > 0) {
            scrollTo(along / sliderRange * (contentLength - barLength))
        }
    }

    visible: ratio < 1 || visibilityOverride

    onEngagedChanged: {
        if (engaged) {
            slider.shown = true
            hideTimer.stop()
        } else {
            hideTimer.restart()
        }
    }
    onContentPositionChanged: {
        if (!engaged) {
            slider.shown = true
            hideTimer.restart()
        }
    }

    Timer {
        id: hideTimer
        interval: 400
        onTriggered: slider.shown = false
    }

    // The slider follows the content, except while it is dragged.
    Binding {
        target: slider
        property: bar.vertical ? "y" : "x"
        value: bar.followedPosition()
        when: !sliderArea.drag.active
        restoreMode: Binding.RestoreNone
    }

    MouseArea {
        id: barArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: bar.clickedAt(bar.vertical ? mouse.y : mouse.x)
    }

    Rectangle {
        id: slider
        objectName: "slider"

        property bool shown: false

        x: bar.vertical ? bar.width - width - 5 : 0
        y: bar.vertical ? 0 : bar.height - height - 5
        width: bar.vertical ? 4 : bar.sliderLength
        height: bar.vertical ? bar.sliderLength : 4
        radius: 3
        color: K.Style.colors.sliderColor
        opacity: 0

        states: State {
            name: "shown"
            when: slider.shown
            PropertyChanges {
                target: slider
                opacity: 0.7
            }
        }
        transitions: Transition {
            from: "shown"
            NumberAnimation {
                property: "opacity"
                duration: 300
            }
        }

        onYChanged: {
            if (bar.vertical && sliderArea.drag.active)
                bar.draggedTo(y)
        }
        onXChanged: {
            if (!bar.vertical && sliderArea.drag.active)
                bar.draggedTo(x)
        }

        MouseArea {
            id: sliderArea
            anchors.fill: parent
            drag.target: slider
            // The slider keeps under the mouse from the press on.
            drag.smoothed: false
            drag.axis: bar.vertical ? Drag.YAxis : Drag.XAxis
            drag.minimumY: 0
            drag.maximumY: bar.vertical ? bar.sliderRange : 0
            drag.minimumX: 0
            drag.maximumX: bar.vertical ? 0 : bar.sliderRange
            property bool dragged: false

            drag.onActiveChanged: {
                if (drag.active)
                    dragged = true
            }
            onReleased: {
                if (dragged) {
                    dragged = false
                    bar.scrollEnded()
                }
            }
        }
    }
}
