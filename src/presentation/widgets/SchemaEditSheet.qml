import QtQuick
import Veltrane

// "Edit Schema": a saved schema's name and fields; only the rows scroll.
RecordEditSheet {
    title: qsTr("Edit Schema")
    nameLabel: qsTr("Schema Name")
    nameHint: qsTr("e.g. Product Info")
    fieldsHeading: qsTr("Fields")
    submit: (name, fields) => AppState.savedSchemas.updateSchema(record.entryId, name, fields)
}
