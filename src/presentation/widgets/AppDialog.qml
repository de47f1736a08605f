import QtQuick
import QtQuick.Controls
import Veltrane

// The window's modal dialog: centred over the window, at most 420 wide, closed by Escape or
// a click outside, its title as a heading over the content. ConfirmDialog and NameDialog
// build on it.
Dialog {
    id: dialog

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 2 * Theme.spacingPage, 420)
    modal: true
    // Takes the keyboard focus, so Escape closes it and Tab moves among its controls, and
    // gives it back on closing, unless another dialog has taken it meanwhile.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacingPage

    FocusReturn {
        popup: dialog
    }

    background: Rectangle {
        color: Theme.surface
        radius: 16
        border.color: Theme.faint
    }

    Overlay.modal: ModalShade {}

    header: PageTitle {
        text: dialog.title
        font.pixelSize: Theme.fontSizeTitle
        elide: Text.ElideNone
        topPadding: Theme.spacingPage
        leftPadding: Theme.spacingPage
        bottomPadding: Theme.spacingLarge
    }
}
