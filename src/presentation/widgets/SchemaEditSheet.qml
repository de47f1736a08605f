import QtQuick
import Veltrane

// "Edit Schema": a saved schema's name, its "List of Items" setting and its fields; only the
// rows scroll.
RecordEditSheet {
    title: qsTr("Edit Schema")
    nameLabel: qsTr("Schema Name")
    nameHint: qsTr("e.g. Product Info")
    fieldsHeading: qsTr("Fields")
    withListMode: true
    submit: (name, fields, instructions, listMode) =>
            AppState.savedSchemas.updateSchema(record.entryId, name, fields, listMode)
}
