import QtQuick 2.15

// The horizontal scroll bar of flickableArea.
ScrollBarBase {
    height: 11
    vertical: false
    usedWithListView: false
}
