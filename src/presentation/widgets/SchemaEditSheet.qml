import QtQuick
import Veltrane

// "Edit Schema": a saved schema's name and fields; only the rows scroll.
RecordEditSheet {
    title: "Edit Schema"
    nameLabel: "Schema Name"
    nameHint: "e.g. Product Info"
    fieldsHeading: "Fields"
    submit: (name, fields) => AppState.savedSchemas.updateSchema(record.entryId, name, fields)
}
