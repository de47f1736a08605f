import QtQuick
import Veltrane

// One Material Icons glyph, named by its ligature (for example "history").
Text {
    id: icon

    property string name
    property real size: 20

    text: name
    textFormat: Text.PlainText
    color: Theme.white(0.87)
    font.family: Theme.iconFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
