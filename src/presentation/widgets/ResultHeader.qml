import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Veltrane

// A result's heading with "Copy" and "Export…" (to a .json or .csv file the user names),
// then any further buttons given as children. Used over the scrape page's result and in an
// entry's details alike.
RowLayout {
    id: header

    property alias title: headingText.text
    // The result text as shown, and the URLs it came from, in order.
    property alias resultText: actions.text
    property alias urls: actions.urls
    property alias heading: headingText
    default property alias extraActions: extra.data

    signal message(string text)

    spacing: Theme.spacingTiny

    ResultActions {
        id: actions
        onMessage: text => header.message(text)
    }

    FileDialog {
        id: exportDialog
        title: qsTr("Export Result")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: [qsTr("JSON (*.json)"), qsTr("CSV (*.csv)")]
        onAccepted: actions.exportTo(selectedFile)
    }

    SectionHeading {
        id: headingText
        Layout.fillWidth: true
    }
    AppButton {
        text: qsTr("Copy")
        iconName: "content_copy"
        compact: true
        onClicked: actions.copy()
    }
    AppButton {
        text: qsTr("Export…")
        iconName: "file_download"
        compact: true
        onClicked: exportDialog.open()
    }
    RowLayout {
        id: extra
        spacing: header.spacing
        visible: children.length > 0
    }
}
