import QtQuick
import QtQuick.Layouts
import Veltrane

// "Extraction Result" with "Copy", "Export…" and "Start New", over the result viewer and the
// line of pages and token usage.
// Enters with a 300 ms fade while sliding up from 10 % of its height.
ColumnLayout {
    id: section

    property RunResult result
    property string usageText
    // A run still adds records: there is nothing to start anew yet.
    property bool running: false
    property real viewerMaxHeight: 1e9
    // "tree" or "table".
    property string view: "tree"

    signal startNew
    signal message(string text)

    // The keyboard focus on the result's first action.
    function takeFocus() {
        header.copyButton.forceActiveFocus(Qt.TabFocusReason)
    }

    property real _enter: 0

    spacing: Theme.spacingMedium
    opacity: _enter
    transform: Translate { y: (1 - section._enter) * section.height * 0.1 }

    ResultHeader {
        id: header

        title: qsTr("Extraction Result")
        heading.font.pixelSize: Theme.fontSizeSubtitle
        heading.font.weight: Font.Bold
        result: section.result
        table: section.view === "table" && tableLoader.item ? tableLoader.item.model : null // qmllint disable type
        onMessage: text => section.message(text)
        Layout.fillWidth: true

        Row {
            spacing: 0
            Accessible.role: Accessible.PageTabList
            Accessible.name: qsTr("Result view")

            Repeater {
                model: [{ "key": "tree", "label": qsTr("Tree"), "icon": "account_tree" },
                        { "key": "table", "label": qsTr("Table"), "icon": "table_chart" }]

                AppButton {
                    required property var modelData

                    text: modelData.label
                    iconName: modelData.icon
                    compact: true
                    checkable: true
                    checked: section.view === modelData.key // qmllint disable unqualified
                    variant: checked ? "tonal" : "text"
                    foreground: checked ? Theme.accent : Theme.muted
                    Accessible.role: Accessible.PageTab
                    Accessible.checkable: true
                    Accessible.checked: checked
                    onClicked: section.view = modelData.key // qmllint disable unqualified
                }
            }
        }
        AppButton {
            text: qsTr("Start New")
            iconName: "refresh"
            compact: true
            visible: !section.running
            onClicked: section.startNew()
        }
    }

    ResultViewer {
        visible: section.view === "tree"
        // Hidden, it follows no run: the table alone keeps up with the rows.
        result: visible ? section.result : null
        maxHeight: section.viewerMaxHeight
        onMessage: text => section.message(text)
        Layout.fillWidth: true
    }

    Loader {
        id: tableLoader

        active: section.view === "table"
        visible: active
        Layout.fillWidth: true
        sourceComponent: ResultTable {
            result: section.result // qmllint disable unqualified
            maxHeight: section.viewerMaxHeight // qmllint disable unqualified
            onMessage: text => section.message(text)
        }
    }

    AppText {
        visible: section.usageText !== ""
        text: section.usageText
        color: Theme.fainter
        font.pixelSize: Theme.fontSizeLabel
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
