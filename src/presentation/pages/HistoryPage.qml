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

    function confirmClear() {
        confirm.ask("Clear History", "Are you sure you want to delete all history?", "Clear",
                    () => AppState.history.clear())
    }

    function confirmDelete(id) {
        confirm.ask("Delete Item", "Are you sure you want to delete this result?", "Delete",
                    () => AppState.history.deleteItem(id))
    }

    ConfirmDialog {
        id: confirm
    }

    HistoryDetailsSheet {
        id: details
        onMessage: text => page.message(text)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: "Extraction History"
            Layout.fillWidth: true

            IconButton {
                iconName: "delete_sweep"
                tooltip: "Clear History"
                onClicked: page.confirmClear()
            }
        }

        AppTextField {
            placeholderText: "Search history..."
            leadingIcon: "search"
            text: AppState.history.searchText
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            onTextEdited: AppState.history.searchText = text
        }

        AsyncListBody {
            id: body

            readonly property bool searching: AppState.history.searchText !== ""

            notifier: AppState.history
            emptyIcon: searching ? "search_off" : "history"
            emptyTitle: searching ? "No matching entries" : "No history yet"
            emptyMessage: searching ? "No URL, instructions or field name contains your search"
                                    : "Your extracted data will appear here"
            Layout.fillWidth: true
            Layout.fillHeight: true

            card: HistoryCard {
                required property int index
                required property string entryId

                x: 24
                width: ListView.view.width - 48
                enterDelay: index * 50
                onOpenDetails: details.show(AppState.history.get(index))
                onDeleteRequested: page.confirmDelete(entryId)
            }
        }
    }
}
