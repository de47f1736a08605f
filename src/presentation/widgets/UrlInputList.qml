pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// The URL lines, one text field each, in a list that builds only the lines in view, so that
// thousands of lines cost no more than a screenful; editable, removable and extendable only
// when enabled. While a file is imported, its progress and a Cancel button show under the lines.
ColumnLayout {
    id: list

    required property UrlListModel urls
    // The import of a file into the lines, if any.
    property UrlListImport importer
    property bool editable: true
    // The lines holding a URL (blank ones left out).
    readonly property int filledCount: urls.filledCount
    // The lines scroll within this height once they outgrow it.
    property real maximumLinesHeight: 360

    // Enter in a line: the page starts the run.
    signal submitted
    // "Import URLs…": the page asks for the file.
    signal importRequested

    // Puts the keyboard focus in the line at `index`, scrolling it into view.
    function focusLine(index) {
        lines.positionViewAtIndex(index, ListView.Contain)
        lines.forceLayout()
        const line = lines.itemAtIndex(index)
        if (line)
            line.field.forceActiveFocus(Qt.TabFocusReason) // qmllint disable type
    }

    function addLine() {
        urls.append("")
        focusLine(urls.count - 1)
    }

    // The focus stays in the list: on the line that took the removed one's place, or the
    // last one.
    function removeLine(index) {
        urls.remove(index)
        focusLine(Math.min(index, urls.count - 1))
    }

    // Tab from the end of line `index`: the next line, or what follows the lines. The lines
    // are built as they scroll into view, so their order among the window's items is not the
    // list's: Tab is led through them by hand.
    function tabFrom(index, event) {
        if (index + 1 < urls.count)
            focusLine(index + 1)
        else if (addButton.visible)
            addButton.forceActiveFocus(Qt.TabFocusReason)
        else
            event.accepted = false
    }

    // Shift+Tab from the start of line `index`: the end of the line before.
    function backtabFrom(index, event) {
        if (index === 0) {
            event.accepted = false
            return
        }
        focusLine(index - 1)
        const line = lines.itemAtIndex(index - 1)
        if (line && line.removeButton.visible) // qmllint disable type
            line.removeButton.forceActiveFocus(Qt.BacktabFocusReason) // qmllint disable type
    }

    function splitLines(index, text) {
        focusLine(urls.splitLines(index, text))
    }

    // Back to one empty line.
    function clearAll() {
        urls.reset("")
        focusLine(0)
    }

    spacing: Theme.spacingSmall

    ListView {
        id: lines

        readonly property bool overflows: contentHeight > list.maximumLinesHeight

        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, list.maximumLinesHeight)
        model: list.urls
        spacing: Theme.spacingSmall
        clip: overflows
        interactive: overflows
        boundsBehavior: Flickable.StopAtBounds
        // Tab moves from line to line: the lines next to the one in view are built too.
        cacheBuffer: 200
        ScrollBar.vertical: ScrollBar {
            policy: lines.overflows ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        // Lines the user adds slide in; a long import does not.
        add: Transition {
            enabled: lines.count < 200
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
            NumberAnimation {
                property: "x"
                from: lines.width * 0.05
                to: 0
                duration: 200
            }
        }

        delegate: ColumnLayout {
            id: line

            required property int index
            required property string text
            // Why this line's page failed in the last run; empty when it did not.
            required property string problem
            property alias field: field
            property alias removeButton: removeButton

            // Room for the scroll bar beside the lines once they scroll.
            width: ListView.view.width - (lines.overflows ? 12 : 0)
            spacing: 2

            RowLayout {
                spacing: Theme.spacingSmall
                Layout.fillWidth: true

                AppTextField {
                    id: field

                    Layout.fillWidth: true
                    invalid: line.problem !== ""
                    // Named for its place; its value (the text) is the URL itself.
                    Accessible.name: qsTr("Target URL %1").arg(line.index + 1)
                    Accessible.description: line.problem
                    text: line.text
                    placeholderText: qsTr("https://example.com/item%1").arg(line.index + 1)
                    readOnly: !list.editable
                    leadingIcon: "link"
                    inputMethodHints: Qt.ImhUrlCharactersOnly
                    onTextEdited: {
                        if (/[\r\n]/.test(text))
                            list.splitLines(line.index, text)
                        else
                            list.urls.setText(line.index, text)
                    }
                    onAccepted: list.submitted()
                    // Tab and Shift+Tab reach the lines out of view.
                    onActiveFocusChanged: {
                        if (activeFocus)
                            lines.positionViewAtIndex(line.index, ListView.Contain)
                    }
                    Keys.onTabPressed: event => {
                        if (removeButton.visible)
                            removeButton.forceActiveFocus(Qt.TabFocusReason)
                        else
                            list.tabFrom(line.index, event)
                    }
                    Keys.onBacktabPressed: event => list.backtabFrom(line.index, event)
                }
                IconButton {
                    id: removeButton

                    visible: list.urls.count > 1
                    enabled: list.editable
                    iconName: "remove_circle"
                    iconColor: Theme.danger
                    tooltip: qsTr("Remove URL")
                    onClicked: list.removeLine(line.index)
                    Keys.onTabPressed: event => list.tabFrom(line.index, event)
                    Keys.onBacktabPressed: field.forceActiveFocus(Qt.BacktabFocusReason)
                }
            }
            AppText {
                visible: line.problem !== ""
                text: line.problem
                color: Theme.danger
                font.pixelSize: Theme.fontSizeLabel
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingSnug
            }
        }
    }

    // A file being read: its name, how far, and a way out.
    RowLayout {
        visible: list.importer !== null && list.importer.busy
        spacing: Theme.spacingSmall
        Layout.fillWidth: true

        AppText {
            text: list.importer ? qsTr("Importing %1…").arg(list.importer.fileName) : ""
            color: Theme.muted
            font.pixelSize: Theme.fontSizeLabel
            elide: Text.ElideMiddle
            Accessible.name: text
            Layout.maximumWidth: 320
        }
        ProgressBar {
            from: 0
            to: 1
            value: list.importer ? list.importer.progress : 0
            Accessible.name: qsTr("Import progress")
            Layout.fillWidth: true
        }
        AppButton {
            text: qsTr("Cancel")
            iconName: "close"
            compact: true
            foreground: Theme.muted
            onClicked: list.importer.cancel()
        }
    }

    RowLayout {
        visible: list.editable
        spacing: Theme.spacingSmall

        AppButton {
            id: addButton

            text: qsTr("Add another URL")
            iconName: "add_link"
            compact: true
            foreground: Theme.muted
            onClicked: list.addLine()
        }
        AppButton {
            text: qsTr("Import URLs…")
            iconName: "upload_file"
            compact: true
            foreground: Theme.muted
            enabled: list.importer === null || !list.importer.busy
            onClicked: list.importRequested()
        }
    }
}
