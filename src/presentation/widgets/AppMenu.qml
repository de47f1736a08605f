import QtQuick
import QtQuick.Controls
import Veltrane

// The window's context and overflow menus: a surface box with a faint border, so the menu
// stands out from the dark page under it. Closed, it gives the focus back where it was, so a
// menu opened from the keyboard leaves the keyboard where it started.
Menu {
    id: menu

    readonly property FocusReturn _focusReturn: FocusReturn {
        popup: menu
    }

    background: Rectangle {
        implicitWidth: 200
        radius: Theme.fieldRadius
        color: Theme.surface
        border.color: Theme.white(0.12)
    }
}
