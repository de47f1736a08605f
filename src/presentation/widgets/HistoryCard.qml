import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// One extraction of the history: its URL on one line, a "failed" chip when it gave no data, the
// delete button, the date, and the schema's field names as chips. A click anywhere but on the
// delete button opens the details.
ListCard {
    id: card

    required property string url
    required property string dateText
    required property var fieldNames
    required property bool failed

    // Its place in the list: Tab goes from entry to entry, top to bottom, each entry before
    // its Delete. The list builds cards as they scroll in, in no set order, so the way is led
    // by hand: the list is the one stop Qt's own chain knows (see the history page), and the
    // cards lead from there and out again at either end.
    property int position: -1

    signal openDetails
    signal deleteRequested

    function focusEntry(reason) {
        opener.forceActiveFocus(reason)
    }

    function focusDelete(reason) {
        deleteButton.forceActiveFocus(reason)
    }

    function _cardAt(position) {
        const view = card.ListView.view
        if (!view || position < 0 || position >= view.count)
            return null
        view.positionViewAtIndex(position, ListView.Contain)
        view.forceLayout()
        return view.itemAtIndex(position)
    }

    // Past either end of the list: on to what comes after it, or back to what came before.
    function _leave(forward) {
        const view = card.ListView.view
        const next = view ? view.nextItemInFocusChain(forward) : null
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    MouseArea {
        id: opener

        parent: card
        anchors.fill: parent
        z: -1
        cursorShape: Qt.PointingHandCursor
        // A stop of the card's own way (not Qt's chain): Enter or Space opens the details.
        activeFocusOnTab: false
        Keys.onReturnPressed: card.openDetails()
        Keys.onEnterPressed: card.openDetails()
        Keys.onSpacePressed: card.openDetails()
        Keys.onTabPressed: deleteButton.forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: event => {
            const previous = card._cardAt(card.position - 1)
            if (previous)
                previous.focusDelete(Qt.BacktabFocusReason)
            else
                card._leave(false)
        }
        Accessible.role: Accessible.Button
        // What the card shows, read in one go.
        Accessible.name: qsTr("%1, %2, %3").arg(card.url).arg(card.dateText)
                         .arg(card.fieldNames.length === 1 ? qsTr("1 field")
                                                           : qsTr("%1 fields").arg(card.fieldNames.length))
                         + (card.failed ? qsTr(", failed") : "")
        Accessible.onPressAction: card.openDetails()
        onClicked: card.openDetails()
    }

    FocusRing {
        parent: card
        control: card
        shown: opener.activeFocus
        radiusOffset: 3
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingSmall

        AppText {
            text: card.url
            color: "white"
            font.pixelSize: Theme.fontSizeSubtitle
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        FailedChip {
            visible: card.failed
        }
        IconButton {
            id: deleteButton

            iconName: "delete_outline"
            iconSize: 18
            iconColor: Theme.fainter
            tooltip: qsTr("Delete Item")
            Accessible.name: qsTr("Delete Item: %1").arg(card.url)
            onClicked: card.deleteRequested()
            // Reached by the card's way alone; a click asks at once and takes no focus.
            focusPolicy: Qt.NoFocus
            activeFocusOnTab: false
            Keys.onTabPressed: event => {
                const next = card._cardAt(card.position + 1)
                if (next)
                    next.focusEntry(Qt.TabFocusReason)
                else
                    card._leave(true)
            }
            Keys.onBacktabPressed: opener.forceActiveFocus(Qt.BacktabFocusReason)
        }
        Caption {
            text: card.dateText
        }
    }

    FieldChips {
        names: card.fieldNames
        Layout.fillWidth: true
    }
}
