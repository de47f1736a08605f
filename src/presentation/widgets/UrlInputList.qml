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

    // Enter in a line: the page starts the run.
    signal submitted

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

    spacing: Theme.spacingSmall

    Repeater {
        id: lines

        model: list.urls

        delegate: RowLayout {
            id: line

            required property int index
            required property string text
            property alias field: field

            Layout.fillWidth: true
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
                onTextEdited: list.urls.setProperty(line.index, "text", text)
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

    AppButton {
        visible: list.editable
        text: qsTr("Add another URL")
        iconName: "add_link"
        compact: true
        foreground: Theme.muted
        onClicked: list.addLine()
    }
}
