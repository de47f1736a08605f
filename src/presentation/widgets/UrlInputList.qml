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

    spacing: Theme.spacingSmall

    Repeater {
        model: list.urls

        delegate: RowLayout {
            id: line

            required property int index
            required property string text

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
            }
            IconButton {
                visible: list.urls.count > 1
                enabled: list.editable
                iconName: "remove_circle"
                iconColor: Theme.danger
                tooltip: qsTr("Remove URL")
                onClicked: list.urls.remove(line.index)
            }
        }
    }

    AppButton {
        visible: list.editable
        text: qsTr("Add another URL")
        iconName: "add_link"
        compact: true
        foreground: Theme.muted
        onClicked: list.urls.append({ "text": "" })
    }
}
