import QtQuick
import QtQuick.Layouts
import Veltrane

// Placeholder until the page is built: its title bar only.
Item {
    signal message(string text)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: "Settings"
            Layout.fillWidth: true
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
