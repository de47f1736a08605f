import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// "Extraction Templates": follows the template list's state (loading bar, error text or the
// quick bar).
SectionCard {
    id: section

    property string selectedTemplateId
    readonly property TemplatesNotifier templates: AppState.templates

    signal load(var template)
    signal browse

    title: qsTr("Extraction Templates")

    ProgressBar {
        visible: section.templates.status === AsyncStatus.Loading
        indeterminate: true
        Layout.fillWidth: true
    }
    AppText {
        visible: section.templates.status === AsyncStatus.Error
        text: qsTr("Error: %1").arg(section.templates.errorText)
        color: Theme.danger
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSizeBody
        Layout.fillWidth: true
    }
    TemplateQuickBar {
        visible: section.templates.status === AsyncStatus.Data
        model: section.templates.model
        selectedTemplateId: section.selectedTemplateId
        onLoad: row => section.load(section.templates.get(row))
        onBrowse: section.browse()
        Layout.fillWidth: true
    }
}
