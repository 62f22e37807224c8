import QtQuick 2.15

Item {
    width: 100
    height: 100
    property int broken: "not a number"
}
