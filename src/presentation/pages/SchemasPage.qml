pragma ComponentBehavior: Bound

import QtQuick
import Veltrane

// "Saved Schemas": the saved field schemas; edit one in a sheet or delete it after a
// confirmation.
LibraryPage {
    id: page

    // "Use schema": load it into the scrape page.
    signal useSchema(var schema)

    title: qsTr("Saved Schemas")
    notifier: AppState.savedSchemas
    emptyIcon: "schema"
    emptyTitle: qsTr("No saved schemas")
    emptyMessage: qsTr("Save frequently used schema fields here")
    deleteTitle: qsTr("Delete Schema")
    deleteText: qsTr("Are you sure you want to delete this schema?")
    editor: sheet

    card: SchemaCard {
        required property int index
        required property string entryId

        x: Theme.spacingPage
        width: ListView.view.width - 2 * Theme.spacingPage
        enterDelay: index * 50
        onEditRequested: page.edit(entryId)
        onDeleteRequested: page.confirmDelete(() => AppState.savedSchemas.deleteSchema(entryId))
        onUseRequested: {
            const schema = page.find(entryId)
            if (schema)
                page.useSchema(schema)
        }
    }

    SchemaEditSheet {
        id: sheet
    }
}
