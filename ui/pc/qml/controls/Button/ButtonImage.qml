import QtQuick 2.15

// One state image of a Button, shown only while it has a path and is not faded out.
Image {
    property string path: ""

    anchors.centerIn: parent
    source: path
    visible: path !== "" && opacity > 0
    smooth: true
}
