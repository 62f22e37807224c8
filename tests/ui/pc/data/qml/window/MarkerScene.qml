import QtQuick 2.15

// Reads "marker", a context property that only some views define.
Item {
    property bool hasMarker: typeof marker !== "undefined"
    property var markerValue: hasMarker ? marker : null
}
