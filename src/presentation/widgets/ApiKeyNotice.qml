import QtQuick
import QtQuick.Layouts
import Veltrane

// Shown while no API key is saved: a run cannot start without one, so say so before START
// fails, with the way to Settings.
Rectangle {
    id: notice

    signal openSettings

    implicitHeight: row.implicitHeight + 2 * Theme.spacingMedium
    radius: Theme.cardRadius
    color: Theme.tint(Theme.primary, 0.12)
    border.color: Theme.tint(Theme.accent, 0.35)

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: Theme.spacingMedium
        anchors.leftMargin: Theme.spacingLarge
        spacing: Theme.spacingMedium

        Icon {
            name: "vpn_key"
            color: Theme.accent
        }
        AppText {
            text: qsTr("No API key yet: extracting needs your Gemini API key.")
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
        }
        AppButton {
            text: qsTr("Open Settings")
            iconName: "settings"
            variant: "tonal"
            compact: true
            onClicked: notice.openSettings()
        }
    }
}
