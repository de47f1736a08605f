import QtQuick
import Veltrane

// Marks a history entry whose extraction gave no data.
Rectangle {
    implicitWidth: label.implicitWidth + 2 * Theme.spacingSmall
    implicitHeight: label.implicitHeight + Theme.spacingXSmall
    radius: 6
    color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.15)
    border.color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.4)
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    AppText {
        id: label

        anchors.centerIn: parent
        text: qsTr("failed")
        color: Theme.danger
        font.pixelSize: Theme.fontSizeCaption
        font.bold: true
    }
}
