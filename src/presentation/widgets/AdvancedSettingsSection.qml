import QtQuick
import QtQuick.Layouts
import Veltrane

// "Advanced Settings": the JavaScript switch and the concurrency slider.
SectionCard {
    id: section

    property alias useJavaScript: card.useJavaScript
    property alias concurrency: card.concurrency

    title: "Advanced Settings"

    AdvancedSettingsCard {
        id: card
        Layout.fillWidth: true
    }
}
