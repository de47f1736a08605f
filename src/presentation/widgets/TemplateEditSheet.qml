import QtQuick
import Veltrane

// "Edit Template": a user template's name, instructions and fields, scrolling as one form.
RecordEditSheet {
    title: "Edit Template"
    nameLabel: "Template Name"
    nameHint: "e.g. Real Estate Scraper"
    fieldsHeading: "Schema Fields"
    withInstructions: true
    submit: (name, fields, instructions) =>
            AppState.templates.updateTemplate(record.entryId, name, fields, instructions)
}
