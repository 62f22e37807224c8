import QtQuick 2.15

// Stands in for the page until it is written; it has the page's interface.
Item {
    property var ssController
    property var anywhereController
    property var ringController
    property var settingsWindow

    function activate() {
    }
}
