import QtQuick 2.15
import Kalvos 1.0 as K

// The speaker volume: a mute toggle and a short slider over volumeHelper (systemVolume,
// systemMute, setSystemVolume, setSystemMute). A new volume is applied 150 ms after the last
// click or drag; a double click toggles mute in its place.
Item {
    id: slider

    property QtObject volumeHelper: null
    readonly property int volume: volumeHelper ? volumeHelper.systemVolume : 0
    readonly property bool muted: volumeHelper ? volumeHelper.systemMute : false
    property int sliderWidth: 30
    // What tells whether an image exists (the view's QmlHelper); without it no image shows.
    property K.QmlHelper helper: null

    signal showTooltip(string text)
    signal hideTooltip

    function setMuted(mute) {
        if (volumeHelper)
            volumeHelper.setSystemMute(mute)
    }

    implicitWidth: row.width
    implicitHeight: row.height

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onEntered: slider.showTooltip(slider.muted ? qsTr("Muted") : qsTr("Volume (%1)").arg(slider.volume))
        onExited: slider.hideTooltip()
    }

    Row {
        id: row
        spacing: 4

        Image {
            id: muteImage
            objectName: "muteImage"

            readonly property string path: slider.muted || slider.volume === 0
                                            ? "qrc:/components/VolumeSlider/volume_muted.png"
                                            : "qrc:/components/VolumeSlider/volume_normal.png"
            readonly property string shownPath: slider.helper !== null && slider.helper.checkResource(path) ? path : ""

            anchors.verticalCenter: parent.verticalCenter
            source: shownPath
            visible: shownPath !== ""

            MouseArea {
                objectName: "muteArea"
                anchors.fill: parent
                onPressed: slider.hideTooltip()
                onClicked: slider.setMuted(!slider.muted)
            }
        }

        Item {
            id: track
            objectName: "track"
            width: slider.sliderWidth
            height: 9
            anchors.verticalCenter: parent.verticalCenter

            property int pendingVolume: 0

            function pick(x) {
                var clamped = Math.max(0, Math.min(x, slider.sliderWidth))
                pendingVolume = Math.round(100 * clamped / slider.sliderWidth)
                delay.restart()
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: slider.sliderWidth
                height: 5
                color: K.Style.colors.darkBackground
            }
            Rectangle {
                objectName: "filled"
                anchors.verticalCenter: parent.verticalCenter
                width: slider.volume / 100 * slider.sliderWidth
                height: 5
                color: K.Style.colors.activeBackground
            }
            Rectangle {
                objectName: "handle"
                x: slider.volume / 100 * slider.sliderWidth - width / 2
                width: 3
                height: 9
                radius: 1.5
                color: K.Style.colors.darkBackground
            }

            Timer {
                id: delay
                interval: 150
                onTriggered: {
                    if (!slider.volumeHelper)
                        return
                    slider.volumeHelper.setSystemVolume(track.pendingVolume)
                    if (slider.muted)
                        slider.setMuted(false)
                }
            }

            MouseArea {
                objectName: "trackArea"
                anchors.fill: parent
                onPressed: {
                    slider.hideTooltip()
                    track.pick(mouse.x)
                }
                onPositionChanged: {
                    if (pressed)
                        track.pick(mouse.x)
                }
                onDoubleClicked: {
                    delay.stop()
                    slider.setMuted(!slider.muted)
                }
            }
        }
    }
}
