pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// The URL fields, one line each; editable, removable and extendable only when enabled.
ColumnLayout {
    id: list

    // ListModel of { text }
    required property ListModel urls
    property bool editable: true
    // The lines holding a URL (blank ones left out).
    readonly property int filledCount: _filled
    // The lines scroll within this height once they outgrow it.
    property real maximumLinesHeight: 360
    property int _filled: 0

    // Enter in a line: the page starts the run.
    signal submitted
    // "Import URLs…": the page asks for the file.
    signal importRequested

    // Puts the keyboard focus in the line at `index`.
    function focusLine(index) {
        const line = lines.itemAt(index)
        if (line)
            line.field.forceActiveFocus(Qt.TabFocusReason) // qmllint disable type
    }

    function addLine() {
        urls.append({ "text": "" })
        focusLine(urls.count - 1)
    }

    // The focus stays in the list: on the line that took the removed one's place, or the
    // last one.
    function removeLine(index) {
        urls.remove(index)
        focusLine(Math.min(index, urls.count - 1))
    }

    function _countFilled() {
        let filled = 0
        for (let i = 0; i < urls.count; ++i) {
            if (urls.get(i).text.trim() !== "")
                ++filled
        }
        _filled = filled
    }

    // Text with several lines pasted into line `index`: its first line stays there, every
    // further non-blank line becomes a line of its own below it, trimmed, duplicates kept.
    function splitLines(index, text) {
        const parts = text.split(/\r\n|\r|\n/)
        const further = parts.slice(1).map(part => part.trim()).filter(part => part !== "")
        // Set twice so that the field lets go of the pasted text even when its first line is
        // what the model held already.
        urls.setProperty(index, "text", text)
        urls.setProperty(index, "text", parts[0].trim())
        for (let i = 0; i < further.length; ++i)
            urls.insert(index + 1 + i, { "text": further[i] })
        focusLine(index + further.length)
    }

    // Adds `texts` after the filled lines; blank lines go.
    function addUrls(texts) {
        for (let i = urls.count - 1; i >= 0; --i) {
            if (urls.get(i).text.trim() === "")
                urls.remove(i)
        }
        for (const text of texts)
            urls.append({ "text": text })
        if (urls.count === 0)
            urls.append({ "text": "" })
    }

    // Back to one empty line.
    function clearAll() {
        urls.clear()
        urls.append({ "text": "" })
        focusLine(0)
    }

    spacing: Theme.spacingSmall
    Component.onCompleted: _countFilled()

    Connections {
        target: list.urls
        function onDataChanged() { list._countFilled() }
        function onRowsInserted() { list._countFilled() }
        function onRowsRemoved() { list._countFilled() }
        function onModelReset() { list._countFilled() }
    }

    Flickable {
        id: linesView

        // From the lines' own height, not the view's, which follows it a layout pass later.
        readonly property bool overflows: linesColumn.height > list.maximumLinesHeight

        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(linesColumn.height, list.maximumLinesHeight)
        contentWidth: width
        contentHeight: linesColumn.height
        clip: overflows
        interactive: overflows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: linesView.overflows ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ScrollToFocus {
            flickable: linesView
        }

        Column {
            id: linesColumn

            // Room for the scroll bar beside the lines once they scroll.
            width: linesView.width - (linesView.overflows ? 12 : 0)
            spacing: Theme.spacingSmall

            Repeater {
                id: lines

                model: list.urls

                delegate: RowLayout {
                    id: line

                    required property int index
                    required property string text
                    property alias field: field

                    width: linesColumn.width
                    spacing: Theme.spacingSmall
                    transform: Translate { id: shift }

                    SlideInAnimation {
                        target: line
                        shift: shift
                    }

                    AppTextField {
                        id: field

                        Layout.fillWidth: true
                        text: line.text
                        placeholderText: qsTr("https://example.com/item%1").arg(line.index + 1)
                        readOnly: !list.editable
                        leadingIcon: "link"
                        inputMethodHints: Qt.ImhUrlCharactersOnly
                        onTextEdited: {
                            if (/[\r\n]/.test(text))
                                list.splitLines(line.index, text)
                            else
                                list.urls.setProperty(line.index, "text", text)
                        }
                        onAccepted: list.submitted()
                    }
                    IconButton {
                        visible: list.urls.count > 1
                        enabled: list.editable
                        iconName: "remove_circle"
                        iconColor: Theme.danger
                        tooltip: qsTr("Remove URL")
                        onClicked: list.removeLine(line.index)
                    }
                }
            }
        }
    }

    RowLayout {
        visible: list.editable
        spacing: Theme.spacingSmall

        AppButton {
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
            onClicked: list.importRequested()
        }
    }
}
