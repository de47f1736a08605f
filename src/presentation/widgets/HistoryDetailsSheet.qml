import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// "Extraction Details": an entry's URL (to open in the browser, or to run again on the scrape
// page), its instructions when it has some, and its result in the result viewer, with Copy and
// Export… as on the scrape page; a failed entry is marked so, with its reason. It shows the
// entry as it was when opened.
BottomSheet {
    id: sheet

    property var entry: ({})

    signal message(string text)
    signal runAgain(var entry)

    function show(record) {
        entry = record
        entryResult.clear()
        entryResult.addEntry(record.url || "", record.resultData || "", record.errorMessage || "",
                             record.listingPages || [])
        entryResult.fields = record.fieldNames || []
        // Each entry is read from its top, whatever the last one was scrolled to.
        scroller.contentY = 0
        open()
    }

    RunResult {
        id: entryResult
    }

    title: qsTr("Extraction Details")
    divider: true
    initialFraction: 0.7
    minFraction: 0.5
    maxFraction: 0.9

    Flickable {
        id: scroller

        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.spacingPage
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: Theme.spacingPage
            y: Theme.spacingLarge
            width: scroller.width - 2 * Theme.spacingPage
            spacing: Theme.spacingLarge

            InfoRow {
                label: qsTr("URL")
                value: sheet.entry.url || ""
                Layout.fillWidth: true
            }
            Flow {
                spacing: Theme.spacingSmall
                Layout.fillWidth: true

                AppButton {
                    text: qsTr("Open in browser")
                    iconName: "open_in_new"
                    variant: "outlined"
                    compact: true
                    onClicked: {
                        if (!Qt.openUrlExternally(sheet.entry.url))
                            sheet.message(qsTr("Could not open the browser for %1").arg(sheet.entry.url))
                    }
                }
                AppButton {
                    text: qsTr("Run again")
                    iconName: "replay"
                    variant: "tonal"
                    compact: true
                    enabled: !AppState.scrapingLoading.loading
                    onClicked: {
                        const entry = sheet.entry
                        sheet.close()
                        sheet.runAgain(entry)
                    }
                }
            }
            InfoRow {
                visible: (sheet.entry.customInstructions || "") !== ""
                label: qsTr("Instructions")
                value: sheet.entry.customInstructions || ""
                Layout.fillWidth: true
            }
            // A list read in parts or over its listing's pages.
            InfoRow {
                visible: (sheet.entry.listingText || "") !== ""
                label: qsTr("Read")
                value: sheet.entry.listingText || ""
                Layout.fillWidth: true
            }
            AppText {
                visible: text !== ""
                text: sheet.entry.listingWarning || ""
                color: Theme.danger
                font.pixelSize: Theme.fontSizeLabel
                wrapMode: Text.Wrap
                Accessible.name: qsTr("Warning: ") + text
                Layout.fillWidth: true
            }
            ResultHeader {
                title: qsTr("Result Data")
                result: entryResult
                onMessage: text => sheet.message(text)
                Layout.fillWidth: true
            }
            // Why a failed extraction gave no data; entries recorded before reasons were kept
            // have none.
            RowLayout {
                visible: sheet.entry.failed === true || (sheet.entry.errorMessage || "") !== ""
                spacing: Theme.spacingSmall
                Layout.fillWidth: true

                FailedChip {
                    visible: sheet.entry.failed === true
                    Layout.alignment: Qt.AlignTop
                }
                AppText {
                    visible: text !== ""
                    text: sheet.entry.errorMessage || ""
                    color: Theme.danger
                    font.pixelSize: Theme.fontSizeLabel
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            ResultViewer {
                result: entryResult
                onMessage: text => sheet.message(text)
                maxHeight: Math.max(240, scroller.height - 32)
                Layout.fillWidth: true
            }
        }
    }
}
