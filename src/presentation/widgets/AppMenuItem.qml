import QtQuick
import QtQuick.Controls

// A menu entry named by its text, which an assistive tool's "Press" triggers as a click does:
// the action, then the menu closes.
MenuItem {
    id: item

    Accessible.name: text
    Accessible.onPressAction: {
        if (!item.enabled)
            return
        item.triggered()
        if (item.menu)
            item.menu.dismiss()
    }
}
