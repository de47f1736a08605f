import QtQuick
import Veltrane

// The window's text: its typeface (the application's font) at body size, white, and always
// plain text, so a name, a URL or a value that came from a page, a store or the user is shown
// as written and never makes the window load anything. A screen reader reads it as static
// text; a label inside a control is ignored, the control carries the name.
Text {
    color: "white"
    textFormat: Text.PlainText
    font.pixelSize: Theme.fontSizeBody
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
