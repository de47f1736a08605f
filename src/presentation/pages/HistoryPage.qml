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
