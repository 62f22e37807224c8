import QtQuick 2.15
import Kalvos 1.0 as K

// A line of a page that tells the user why there is nothing to change.
Text {
    visible: text !== ""
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font.pixelSize: 12
    font.family: K.Style.fontFamily
    color: K.Style.colors.darkText
}
