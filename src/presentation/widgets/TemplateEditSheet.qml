import QtQuick
import Veltrane

// "Edit Template": a user template's name, instructions and fields, scrolling as one form.
RecordEditSheet {
    title: qsTr("Edit Template")
    nameLabel: qsTr("Template Name")
    nameHint: qsTr("e.g. Real Estate Scraper")
    fieldsHeading: qsTr("Schema Fields")
    withInstructions: true
    submit: (name, fields, instructions) =>
            AppState.templates.updateTemplate(record.entryId, name, fields, instructions)
}
