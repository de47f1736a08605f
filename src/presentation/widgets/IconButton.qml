import QtQuick
import QtQuick.Controls
import Veltrane

// A round icon-only button; its tooltip is also its accessible name.
ToolButton {
    id: button

    property string iconName
    property string tooltip
    property color iconColor: Theme.white(0.7)
    property real iconSize: 20

    Accessible.name: tooltip
    ToolTip.text: tooltip
    ToolTip.visible: tooltip !== "" && hovered
    ToolTip.delay: 500
    hoverEnabled: true
    // Enter presses a focused button, as Space does: what most desktops do.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // An assistive tool's "Press" does what a click does.
    Accessible.onPressAction: {
        if (enabled)
            clicked()
    }

    FocusRing {
        radius: width / 2
    }

    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
        opacity: button.enabled ? 1 : 0.4
    }
}
