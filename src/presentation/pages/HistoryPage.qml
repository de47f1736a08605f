import QtQuick
import QtQuick.Layouts
import Veltrane

// "Extraction History": every recorded extraction, newest first; open one in the details
// sheet, delete one, or clear them all, each deletion after a confirmation. A failed delete or
// clear shows nothing and leaves the list as it is.
Item {
    id: page

    signal message(string text)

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

        AsyncListBody {
            notifier: AppState.history
            emptyIcon: "history"
            emptyTitle: qsTr("No history yet")
            emptyMessage: qsTr("Your extracted data will appear here")
            Layout.fillWidth: true
            Layout.fillHeight: true

            card: HistoryCard {
                required property int index
                required property string entryId

                x: Theme.spacingPage
                width: ListView.view.width - 2 * Theme.spacingPage
                enterDelay: index * 50
                onOpenDetails: details.show(AppState.history.get(index))
                onDeleteRequested: page.confirmDelete(entryId)
            }
        }
    }
}
