pragma ComponentBehavior: Bound

import QtQuick
import Veltrane

// "Extraction Templates": the predefined templates and the user's own; a user template can be
// edited in a sheet or deleted after a confirmation, a predefined one neither.
LibraryPage {
    id: page

    // "Use template": load it into the scrape page.
    signal useTemplate(var template)

    title: qsTr("Extraction Templates")
    notifier: AppState.templates
    emptyIcon: "dashboard_customize"
    emptyTitle: qsTr("No templates found")
    emptyMessage: qsTr("Create templates to save your schemas and instructions")
    deleteTitle: qsTr("Delete Template")
    deleteText: qsTr("Are you sure you want to delete this template?")
    editor: sheet

    card: TemplateCard {
        required property int index
        required property string entryId

        x: Theme.spacingPage
        width: ListView.view.width - 2 * Theme.spacingPage
        enterDelay: index * 50
        onEditRequested: page.edit(entryId)
        onDeleteRequested: page.confirmDelete(() => AppState.templates.deleteTemplate(entryId))
        onUseRequested: {
            const template = page.find(entryId)
            if (template)
                page.useTemplate(template)
        }
    }

    TemplateEditSheet {
        id: sheet
    }
}
