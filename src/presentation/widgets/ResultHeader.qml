import QtQuick
import QtQuick.Layouts
import Veltrane

// A result's heading with "Copy" and "Export…" (to a .json or .csv file the user names),
// then any further buttons given as children. Used over the scrape page's result and in an
// entry's details alike.
RowLayout {
    id: header

    property alias title: headingText.text
    // The result shown.
    property alias result: actions.result
    // The table the result is shown as, if it is: a CSV export writes what it shows.
    property alias table: actions.table
    property alias heading: headingText
    default property alias extraActions: extra.data
    property alias copyButton: copyButton

    signal message(string text)

    spacing: Theme.spacingTiny

    ResultActions {
        id: actions
        onMessage: text => header.message(text)
    }

    // Opens the save dialog in the last export's folder (else Documents, else home) with a
    // suggested name.
    function openExport() {
        exportDialog.ask(qsTr("Export Result"), actions.exportFolder, "veltrane-result.json")
    }

    // Asks before replacing a file.
    function exportChosen(file) {
        if (!actions.fileExists(file)) {
            actions.exportTo(file)
            return
        }
        replaceQuestion.ask(qsTr("Replace File"),
                            qsTr("\"%1\" already exists. Replace it?").arg(actions.fileName(file)),
                            qsTr("Replace"), () => actions.exportTo(file))
    }

    SaveFileDialog {
        id: exportDialog

        types: [{ "label": qsTr("JSON (*.json)"), "suffix": "json" },
                { "label": qsTr("CSV (*.csv)"), "suffix": "csv" }]
        onFileChosen: file => header.exportChosen(file)
    }

    ConfirmDialog {
        id: replaceQuestion
    }

    SectionHeading {
        id: headingText
        Layout.fillWidth: true
    }
    AppButton {
        id: copyButton

        text: qsTr("Copy")
        iconName: "content_copy"
        compact: true
        onClicked: actions.copy()
    }
    AppButton {
        text: qsTr("Export…")
        iconName: "file_download"
        compact: true
        onClicked: header.openExport()
    }
    RowLayout {
        id: extra
        spacing: header.spacing
        visible: children.length > 0
    }
}
