import QtQuick
import Veltrane

// "Extraction Templates": the predefined templates and the user's own; a user template can be
// edited in a sheet or deleted after a confirmation, a predefined one neither.
LibraryPage {
    id: page

    title: "Extraction Templates"
    notifier: AppState.templates
    emptyIcon: "dashboard_customize"
    emptyTitle: "No templates found"
    emptyMessage: "Create templates to save your schemas and instructions"
    deleteTitle: "Delete Template"
    deleteText: "Are you sure you want to delete this template?"
    editor: sheet

    card: TemplateCard {
        required property int index
        required property string entryId

        x: 24
        width: ListView.view.width - 48
        enterDelay: index * 50
        onEditRequested: page.edit(entryId)
        onDeleteRequested: page.confirmDelete(() => AppState.templates.deleteTemplate(entryId))
    }

    TemplateEditSheet {
        id: sheet
    }
}
