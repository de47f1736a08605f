pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Veltrane

// "Extraction History": every recorded extraction, newest first, a page at a time as the list
// scrolls; a search narrows it as the user types. Open one in the details sheet, delete one, or
// clear them all, each deletion after a confirmation. A failed delete or clear shows nothing and
// leaves the list as it is.
Item {
    id: page

    readonly property alias list: body.list

    signal message(string text)
    // "Run again" in an entry's details: its URL, fields, instructions and settings to the scrape page.
    signal runAgain(var entry)

    function confirmClear() {
        confirm.ask(qsTr("Clear History"), qsTr("Are you sure you want to delete all history?"), qsTr("Clear"),
                    () => AppState.history.clear())
    }

    function confirmDelete(id) {
        confirm.ask(qsTr("Delete Item"), qsTr("Are you sure you want to delete this result?"), qsTr("Delete"),
                    () => AppState.history.deleteItem(id))
    }

    ConfirmDialog {
        id: confirm
    }

    HistoryDetailsSheet {
        id: details
        onMessage: text => page.message(text)
        onRunAgain: entry => page.runAgain(entry)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: qsTr("Extraction History")
            Layout.fillWidth: true

            IconButton {
                iconName: "delete_sweep"
                tooltip: qsTr("Clear History")
                onClicked: page.confirmClear()
            }
        }

        AppTextField {
            placeholderText: qsTr("Search history...")
            leadingIcon: "search"
            text: AppState.history.searchText
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingPage
            Layout.rightMargin: Theme.spacingPage
            Layout.topMargin: Theme.spacingSmall
            Layout.bottomMargin: Theme.spacingSmall
            onTextEdited: AppState.history.searchText = text
        }

        AsyncListBody {
            id: body

            // The list is one stop in Qt's focus chain: Tab into it lands on the top entry,
            // Shift+Tab into it on the last entry's Delete; the cards lead on from there.
            // The item that had the focus last, while it was outside the list.
            property Item _lastOutside: null
            property Item _lastInside: null

            function _inList(item) {
                for (let p = item; p; p = p.parent) {
                    if (p === body.list)
                        return true
                }
                return false
            }

            Component.onCompleted: list.activeFocusOnTab = Qt.binding(() => list.count > 0)

            Connections {
                target: body.Window.window
                function onActiveFocusItemChanged() {
                    const now = body.Window.activeFocusItem
                    const before = body._lastOutside
                    if (!now || !body._inList(now)) {
                        body._lastOutside = now
                        // The list is a focus scope and would hand the focus straight back
                        // to the entry that had it last, wherever that is.
                        if (body._lastInside)
                            body._lastInside.focus = false
                        body._lastInside = null
                        return
                    }
                    body._lastOutside = null
                    body._lastInside = now
                    // Only Qt's chain lands on the list itself or on a card as a whole; a
                    // card's own entry or Delete was chosen on purpose (a click, a sheet
                    // giving the focus back).
                    if (!before || (now !== body.list && now.parent !== body.list.contentItem))
                        return
                    const forward = body._inList(before.nextItemInFocusChain(true))
                    const position = forward ? 0 : body.list.count - 1
                    body.list.positionViewAtIndex(position, ListView.Contain)
                    body.list.forceLayout()
                    const card = body.list.itemAtIndex(position) as HistoryCard
                    if (!card)
                        return
                    if (forward)
                        card.focusEntry(Qt.TabFocusReason)
                    else
                        card.focusDelete(Qt.BacktabFocusReason)
                }
            }

            readonly property bool searching: AppState.history.searchText !== ""

            notifier: AppState.history
            emptyIcon: searching ? "search_off" : "history"
            emptyTitle: searching ? qsTr("No matching entries") : qsTr("No history yet")
            emptyMessage: searching ? qsTr("No URL, instructions or field name contains your search")
                                    : qsTr("Your extracted data will appear here")
            Layout.fillWidth: true
            Layout.fillHeight: true

            card: HistoryCard {
                required property int index
                required property string entryId

                x: Theme.spacingPage
                width: ListView.view.width - 2 * Theme.spacingPage
                enterDelay: index * 50
                position: index
                onOpenDetails: details.show(AppState.history.get(index))
                onDeleteRequested: page.confirmDelete(entryId)
            }
        }
    }
}
