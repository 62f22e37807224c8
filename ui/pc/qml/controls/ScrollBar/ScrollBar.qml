import QtQuick 2.15

// The vertical scroll bar of flickableArea. With usedWithListView (a ListView), dragging the
// slider positions the list at an item.
ScrollBarBase {
    width: 11
    vertical: true
    usedWithListView: true
}
