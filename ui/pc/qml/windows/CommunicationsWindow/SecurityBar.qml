import QtQuick 2.15

// A communications-window pane; its content follows.
Item {
}
