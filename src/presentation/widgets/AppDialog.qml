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
    property Item _focusBefore: null
    property int _focusReason: Qt.OtherFocusReason
    // Where the focus was, and how it came there (a ring shows again only for the keyboard).
    function _keepFocus() {
        _focusBefore = parent ? parent.Window.activeFocusItem : null
        _focusReason = _focusBefore && _focusBefore.focusReason !== undefined
                ? _focusBefore.focusReason : Qt.OtherFocusReason
    }
    onAboutToShow: _keepFocus()
    onClosed: {
        const now = parent ? parent.Window.activeFocusItem : null
        let taken = false
        for (let p = now; p; p = p.parent) {
            if (p === parent)
                taken = true
        }
        if (!taken && _focusBefore && _focusBefore.visible)
            _focusBefore.forceActiveFocus(_focusReason)
        _focusBefore = null
    }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacingPage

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
