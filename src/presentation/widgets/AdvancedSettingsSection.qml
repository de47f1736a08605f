import QtQuick
import QtQuick.Layouts
import Veltrane

// "Advanced Settings": the JavaScript, lean page text and list switches and the concurrency
// slider.
SectionCard {
    id: section

    property alias useJavaScript: card.useJavaScript
    property alias concurrency: card.concurrency
    property alias leanPageText: card.leanPageText
    property alias listMode: card.listMode
    property alias followNext: card.followNext
    property alias followNextPages: card.followNextPages

    // A row a switch has just shown, to be scrolled into view.
    signal shown(Item item)

    title: qsTr("Advanced Settings")

    AdvancedSettingsCard {
        id: card
        Layout.fillWidth: true
        onShown: item => section.shown(item)
    }
}
