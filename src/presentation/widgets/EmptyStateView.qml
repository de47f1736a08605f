import QtQuick
import QtQuick.Layouts
import Veltrane

// Centred placeholder shown by a list page instead of an empty list.
Item {
    id: view

    property string icon
    property string title
    property string message

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingPage, 420)
        spacing: Theme.spacingMedium

        Icon {
            name: view.icon
            size: 72
            color: Theme.white(0.15)
            Layout.alignment: Qt.AlignHCenter
        }
        AppText {
            text: view.title
            color: Theme.muted
            font.pixelSize: Theme.fontSizeEmphasis
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        AppText {
            text: view.message
            color: Theme.fainter
            font.pixelSize: Theme.fontSizeLabel
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
