import QtQuick
import QtQuick.Controls
import Veltrane

// A switch over a setting: a click, Space or an assistive tool's "Toggle" or "Press" all go
// through toggled(), so the setting always follows what the switch shows.
Switch {
    id: control

    FocusRing {}

    Accessible.onToggleAction: {
        if (!enabled)
            return
        toggle()
        toggled()
    }
    Accessible.onPressAction: {
        if (!enabled)
            return
        toggle()
        toggled()
    }
}
