import QtQuick
import QtQuick.Layouts
import Veltrane

// "Extraction Result" with "Start New", "Copy" and "Export…", over the result viewer and the
// line of pages and token usage.
// Enters with a 300 ms fade while sliding up from 10 % of its height.
ColumnLayout {
    id: section

    property string text
    property string usageText
    property real viewerMaxHeight: 1e9

    signal startNew
    signal copy
    signal exportResult

    property real _enter: 0

    spacing: 12
    opacity: _enter
    transform: Translate { y: (1 - section._enter) * section.height * 0.1 }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        Text {
            text: "Extraction Result"
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
            Layout.fillWidth: true
        }
        AppButton {
            text: "Copy"
            iconName: "content_copy"
            compact: true
            onClicked: section.copy()
        }
        AppButton {
            text: "Export…"
            iconName: "file_download"
            compact: true
            onClicked: section.exportResult()
        }
        AppButton {
            text: "Start New"
            iconName: "refresh"
            compact: true
            onClicked: section.startNew()
        }
    }

    ResultViewer {
        text: section.text
        maxHeight: section.viewerMaxHeight
        Layout.fillWidth: true
    }

    Text {
        visible: section.usageText !== ""
        text: section.usageText
        color: Theme.fainter
        font.family: Theme.fontFamily
        font.pixelSize: 13
        Accessible.name: text
        Layout.fillWidth: true
    }

    NumberAnimation {
        running: true
        target: section
        property: "_enter"
        to: 1
        duration: 300
    }
}
