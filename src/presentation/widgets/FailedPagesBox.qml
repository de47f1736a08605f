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

    signal retry

    implicitHeight: column.implicitHeight + 32
    radius: Theme.cardRadius
    color: Qt.rgba(0.97, 0.44, 0.44, 0.08)
    border.color: Qt.rgba(0.97, 0.44, 0.44, 0.4)
    Accessible.role: Accessible.Grouping
    Accessible.name: heading.text

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: box.width - 32
        spacing: 10

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            Icon {
                name: "error_outline"
                color: Theme.danger
            }
            Text {
                id: heading
                text: box.failures.length === 1 ? "Extraction failed"
                                                : box.failures.length + " pages failed"
                color: Theme.danger
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
        }

        Repeater {
            model: box.failures

            ColumnLayout {
                required property var modelData
                spacing: 2
                Layout.fillWidth: true

                Text {
                    text: modelData.url
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    elide: Text.ElideMiddle
                    Layout.fillWidth: true
                }
                TextEdit {
                    text: modelData.reason
                    readOnly: true
                    selectByMouse: true
                    color: Theme.muted
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    Accessible.name: modelData.reason
                    Layout.fillWidth: true
                }
            }
        }

        AppButton {
            text: "Retry failed pages"
            iconName: "refresh"
            variant: "outlined"
            compact: true
            onClicked: box.retry()
        }
    }
}
