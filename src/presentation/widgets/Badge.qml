import QtQuick
import Veltrane

// A small tinted tag such as "PREDEFINED" or "SYSTEM", one style wherever it is shown.
Rectangle {
    property alias text: label.text

    implicitWidth: label.implicitWidth + 2 * Theme.spacingXSmall
    implicitHeight: label.implicitHeight + Theme.spacingXSmall
    radius: 4
    color: Theme.tint(Theme.accent, 0.15)

    AppText {
        id: label
        anchors.centerIn: parent
        color: Theme.accent
        font.pixelSize: Theme.fontSizeTiny
        font.bold: true
    }
}
