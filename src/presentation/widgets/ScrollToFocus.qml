import QtQuick
import Veltrane

// Keeps the control with the keyboard focus in view inside `flickable`: when focus lands on an
// item below or above what is shown, the content scrolls just enough to show it.
Item {
    id: follower

    required property Flickable flickable
    property real margin: Theme.spacingLarge

    function _inside(item) {
        for (let p = item; p; p = p.parent) {
            if (p === follower.flickable.contentItem)
                return true
        }
        return false
    }

    function reveal(item) {
        const flick = follower.flickable
        if (!item || !flick || !_inside(item))
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const bottom = top + item.height
        let y = flick.contentY
        if (bottom + margin > y + flick.height)
            y = bottom + margin - flick.height
        if (top - margin < y)
            y = top - margin
        const most = Math.max(0, flick.contentHeight - flick.height)
        flick.contentY = Math.max(0, Math.min(most, y))
    }

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() {
            follower.reveal(follower.Window.activeFocusItem)
        }
    }
}
