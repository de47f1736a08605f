import QtQuick
import QtQuick.Layouts
import Veltrane

// "Schema Definition": the schema editor with its browse and save actions.
SectionCard {
    id: section

    required property ListModel rows
    property var typeNames: []

    signal browse
    signal saveSchema
    signal saveTemplate

    title: "Schema Definition"
    actions: AppButton {
        text: "My Schemas"
        iconName: "folder_open"
        compact: true
        onClicked: section.browse()
    }

    SchemaEditor {
        rows: section.rows
        typeNames: section.typeNames
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        AppButton {
            text: "Save Schema"
            iconName: "save"
            onClicked: section.saveSchema()
        }
        AppButton {
            text: "Save as Template"
            iconName: "auto_awesome"
            variant: "tonal"
            onClicked: section.saveTemplate()
        }
    }
}
