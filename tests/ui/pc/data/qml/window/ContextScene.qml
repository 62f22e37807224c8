import QtQuick 2.15

// What a scene sees of its host; rootWindow exists only in window scenes.
Item {
    width: 320
    height: 200
    property bool hasRootWindow: typeof rootWindow !== "undefined"
    property var seenRootWindow: hasRootWindow ? rootWindow : null
    property var seenRootView: rootView
    property var seenHelper: qmlHelper
    property var seenStyle: zarnStyle
    property var seenFontFamily: zarnStyle.fontFamily
}
