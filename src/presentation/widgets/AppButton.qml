import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veltrane

// The window's buttons: "filled" (primary indigo), "tonal" (indigo tint, accent text),
// "outlined" and "text", each with an optional leading icon.
Button {
    id: button

    property string variant: "text"
    property string iconName
    property color foreground: variant === "filled" ? "white"
                               : variant === "tonal" || variant === "text" ? Theme.accent
                               : Theme.white(0.87)
    property bool compact: false

    // Enter presses a focused button, as Space does: what most desktops do.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // An assistive tool's "Press" does what a click does (Qt's own does nothing here).
    Accessible.onPressAction: {
        if (enabled)
            clicked()
    }
    // And its "Toggle", offered when the button is checkable (the Tree and Table views), too:
    // a click toggles it and says so.
    Accessible.onToggleAction: {
        if (!enabled)
            return
        if (checkable)
            toggle()
        clicked()
    }

    flat: variant === "text"
    font.pixelSize: compact ? Theme.fontSizeLabel : Theme.fontSizeBody
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    leftPadding: variant === "filled" ? Theme.spacingPage
                                    : (compact ? Theme.spacingSmall : Theme.spacingMedium)
    rightPadding: leftPadding
    topPadding: variant === "filled" ? Theme.spacingLarge
                                   : (compact ? Theme.spacingXSmall : Theme.spacingCompact)
    bottomPadding: topPadding
    leftInset: 0
    rightInset: 0
    topInset: 0
    bottomInset: 0
    Material.elevation: 0
    Accessible.name: text
    hoverEnabled: true

    FocusRing {}

    // Centred, so that a button wider than its label (a full-width one) keeps it in the middle.
    contentItem: Item {
        // No id inside: the style's content item is replaced before it is ever built.
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            anchors.centerIn: parent
            spacing: Theme.spacingSmall
            opacity: button.enabled ? 1 : 0.5

            Icon {
                visible: button.iconName !== ""
                name: button.iconName
                size: button.compact ? 16 : 18
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                text: button.text
                font: button.font
                Accessible.ignored: true
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        implicitHeight: button.compact ? 32 : 40
        radius: Theme.buttonRadius
        color: {
            if (button.variant === "filled")
                return button.enabled ? (button.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary)
                                      : Theme.tint(Theme.primary, 0.4)
            if (button.variant === "tonal")
                return Theme.tint(Theme.primary, button.down ? 0.3 : (button.hovered ? 0.24 : 0.18))
            return button.down ? Theme.white(0.1) : (button.hovered ? Theme.white(0.05) : "transparent")
        }
        border.width: button.variant === "outlined" ? 1 : 0
        border.color: Theme.white(0.15)
    }
}
