import QtQuick
import QtQuick.Templates as T
import Veltrane

// Gives the keyboard focus back to where it was when `popup` opened, once it has closed, and
// as it came there (a focus ring shows again only for the keyboard), unless another popup has
// taken it meanwhile.
QtObject {
    id: keeper

    // Any popup: the styles' own types all derive from the template.
    required property T.Popup popup
    property Item _item: null
    property int _reason: Qt.OtherFocusReason

    function _keep() {
        _item = popup.parent ? popup.parent.Window.activeFocusItem : null
        _reason = _item && _item.focusReason !== undefined ? _item.focusReason // qmllint disable type
                                                            : Qt.OtherFocusReason
    }

    // After Qt's own hand-back, which gives the focus as a popup's.
    function _giveBack() {
        const item = _item
        _item = null
        if (!item || !item.visible || !popup.parent)
            return
        // Another popup holds the focus when it is on a shown item of the overlay.
        const now = popup.parent.Window.activeFocusItem
        for (let p = now; p && now.visible; p = p.parent) {
            if (p === popup.parent)
                return
        }
        item.forceActiveFocus(_reason)
        if (item.focusReason !== undefined)
            item.focusReason = _reason
    }

    property Connections _connections: Connections {
        target: keeper.popup
        function onAboutToShow() {
            keeper._keep()
        }
        function onClosed() {
            Qt.callLater(keeper._giveBack) // qmllint disable type
        }
    }
}
