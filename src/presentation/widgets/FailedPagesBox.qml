import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// The pages of a run that gave no data, each with its reason, and "Retry failed pages". One
// failed page alone reads as the run's error.
Rectangle {
    id: box

    // [{url, reason}, ...]
    property var failures: []
    // The pages of the result the failures are among.
    property int pages: failures.length

    signal retry

    implicitHeight: column.implicitHeight + 2 * Theme.spacingLarge
    radius: Theme.cardRadius
    color: Qt.rgba(0.97, 0.44, 0.44, 0.08)
    border.color: Qt.rgba(0.97, 0.44, 0.44, 0.4)
    Accessible.role: Accessible.Grouping
    Accessible.name: heading.text

    ColumnLayout {
        id: column

        x: Theme.spacingLarge
        y: Theme.spacingLarge
        width: box.width - 2 * Theme.spacingLarge
        spacing: Theme.spacingCompact

        RowLayout {
            spacing: Theme.spacingSmall
            Layout.fillWidth: true

            Icon {
                name: "error_outline"
                color: Theme.danger
            }
            AppText {
                id: heading
                // Out of how many: one failure of three pages is not a failed extraction.
                text: box.failures.length === 1 && box.pages <= 1 ? qsTr("Extraction failed")
                      : qsTr("%1 of %2 pages failed").arg(box.failures.length)
                                                     .arg(Math.max(box.pages, box.failures.length))
                color: Theme.danger
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
        }

        Repeater {
            model: box.failures

            ColumnLayout {
                id: failure

                required property var modelData
                spacing: Theme.spacingHair
                Layout.fillWidth: true

                AppText {
                    text: failure.modelData.url
                    color: "white"
                    font.pixelSize: Theme.fontSizeLabel
                    elide: Text.ElideMiddle
                    Layout.fillWidth: true
                }
                TextEdit {
                    text: failure.modelData.reason
                    readOnly: true
                    selectByMouse: true
                    color: Theme.muted
                    font.pixelSize: Theme.fontSizeLabel
                    textFormat: TextEdit.PlainText
                    wrapMode: Text.Wrap
                    Accessible.name: failure.modelData.reason
                    Layout.fillWidth: true
                }
            }
        }

        AppButton {
            text: qsTr("Retry failed pages")
            iconName: "refresh"
            variant: "outlined"
            compact: true
            onClicked: box.retry()
        }
    }
}
