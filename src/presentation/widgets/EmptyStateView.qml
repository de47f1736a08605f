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
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        Icon {
            name: view.icon
            size: 72
            color: Theme.white(0.15)
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: view.title
            color: Theme.muted
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: view.message
            color: Theme.fainter
            font.family: Theme.fontFamily
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
