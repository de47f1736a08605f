import QtQuick
import Veltrane

// "Saved Schemas": the saved field schemas; edit one in a sheet or delete it after a
// confirmation.
LibraryPage {
    id: page

    title: "Saved Schemas"
    notifier: AppState.savedSchemas
    emptyIcon: "schema"
    emptyTitle: "No saved schemas"
    emptyMessage: "Save frequently used schema fields here"
    deleteTitle: "Delete Schema"
    deleteText: "Are you sure you want to delete this schema?"
    editor: sheet

    card: SchemaCard {
        required property int index
        required property string entryId

        x: 24
        width: ListView.view.width - 48
        enterDelay: index * 50
        onEditRequested: page.edit(entryId)
        onDeleteRequested: page.confirmDelete(() => AppState.savedSchemas.deleteSchema(entryId))
    }

    SchemaEditSheet {
        id: sheet
    }
}
