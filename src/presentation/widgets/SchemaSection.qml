import QtQuick
import QtQuick.Layouts
import Veltrane

// "Schema Definition": the schema editor with its browse and save actions.
SectionCard {
    id: section

    required property FieldSchemaModel fields

    signal browse
    signal saveSchema
    signal saveTemplate

    title: qsTr("Schema Definition")
    actions: AppButton {
        text: qsTr("My Schemas")
        iconName: "folder_open"
        compact: true
        onClicked: section.browse()
    }

    FieldRowsEditor {
        fields: section.fields
        fitContent: true
        slideIn: true
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingTiny
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
        }
        AppButton {
            text: qsTr("Save Schema")
            iconName: "save"
            onClicked: section.saveSchema()
        }
        AppButton {
            text: qsTr("Save as Template")
            iconName: "auto_awesome"
            variant: "tonal"
            onClicked: section.saveTemplate()
        }
    }
}
