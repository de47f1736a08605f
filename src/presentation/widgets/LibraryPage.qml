import QtQuick
import QtQuick.Layouts
import Veltrane

// A library list page: title bar, the notifier's list as cards, an edit sheet per entry and
// the deletion confirmation. A failed delete shows nothing and leaves the list as it is.
Item {
    id: page

    property string title
    required property ListNotifier notifier
    property string emptyIcon
    property string emptyTitle
    property string emptyMessage
    property string deleteTitle
    property string deleteText
    // The sheet that edits an entry (a RecordEditSheet).
    property RecordEditSheet editor
    property alias card: body.card

    signal message(string text)

    function confirmDelete(deleteEntry) {
        confirm.ask(deleteTitle, deleteText, qsTr("Delete"), deleteEntry)
    }

    // By id: a card's position can be stale while the list changes under it.
    function find(id) {
        for (let row = 0; row < notifier.count; ++row) {
            if (notifier.get(row).entryId === id)
                return notifier.get(row)
        }
        return null
    }

    function edit(id) {
        const entry = find(id)
        if (entry)
            editor.edit(entry)
    }

    ConfirmDialog {
        id: confirm
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: page.title
            Layout.fillWidth: true
        }

        AsyncListBody {
            id: body

            notifier: page.notifier
            emptyIcon: page.emptyIcon
            emptyTitle: page.emptyTitle
            emptyMessage: page.emptyMessage
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
