import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Veltrane

// "Extraction Details": an entry's URL, its instructions when it has some, and its result in
// the result viewer, with Copy and Export… as on the scrape page. It shows the entry as it
// was when opened.
BottomSheet {
    id: sheet

    property var entry: ({})

    signal message(string text)

    function show(record) {
        entry = record
        open()
    }

    title: "Extraction Details"
    divider: true
    initialFraction: 0.7
    minFraction: 0.5
    maxFraction: 0.9

    ScrapeController {
        id: actions
        onMessage: text => sheet.message(text)
    }

    ResultExporter {
        id: exporter
    }

    FileDialog {
        id: exportDialog
        title: "Export Result"
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: ["JSON (*.json)", "CSV (*.csv)"]
        onAccepted: {
            const error = exporter.exportTo(selectedFile, sheet.entry.resultData, [sheet.entry.url])
            if (error !== "")
                sheet.message("Error: " + error)
        }
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: 24
            y: 16
            width: scroller.width - 48
            spacing: 16

            InfoRow {
                label: "URL"
                value: sheet.entry.url || ""
                Layout.fillWidth: true
            }
            InfoRow {
                visible: (sheet.entry.customInstructions || "") !== ""
                label: "Instructions"
                value: sheet.entry.customInstructions || ""
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4

                Text {
                    text: "Result Data"
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    Layout.fillWidth: true
                }
                AppButton {
                    text: "Copy"
                    iconName: "content_copy"
                    compact: true
                    onClicked: actions.copyResult(sheet.entry.resultData)
                }
                AppButton {
                    text: "Export…"
                    iconName: "file_download"
                    compact: true
                    onClicked: exportDialog.open()
                }
            }
            // Why a failed extraction gave no data; entries recorded before reasons were kept
            // have none.
            Text {
                visible: text !== ""
                text: sheet.entry.errorMessage || ""
                color: Theme.danger
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ResultViewer {
                text: sheet.entry.resultData || ""
                maxHeight: Math.max(240, scroller.height - 32)
                Layout.fillWidth: true
            }
        }
    }
}
