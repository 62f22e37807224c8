import QtQuick 2.15

Item {
    width: 200
    height: 100
    property string followingText: qsTr("Hello") + rootView.languageChangeProperty
    property string fixedText: qsTr("Hello")
}
