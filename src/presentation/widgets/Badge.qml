import QtQuick
import Veltrane

// A small tinted tag such as "PREDEFINED" or "SYSTEM".
Rectangle {
    property alias text: label.text
    property int verticalPadding: Theme.spacingXSmall

    implicitWidth: label.implicitWidth + 2 * Theme.spacingXSmall
    implicitHeight: label.implicitHeight + verticalPadding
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
