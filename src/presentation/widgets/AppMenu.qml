import QtQuick
import QtQuick.Controls
import Veltrane

// The window's context and overflow menus: a surface box with a faint border, so the menu
// stands out from the dark page under it.
Menu {
    background: Rectangle {
        implicitWidth: 200
        radius: Theme.fieldRadius
        color: Theme.surface
        border.color: Theme.white(0.12)
    }
}
