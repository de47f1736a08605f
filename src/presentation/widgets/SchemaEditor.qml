import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// One line per schema row (name, type, delete), then "Add Field".
ColumnLayout {
    id: editor

    // ListModel of { key, type }
    required property ListModel rows
    property var typeNames: ["string", "number", "boolean", "object", "array"]

    spacing: 8

    Repeater {
        model: editor.rows

        delegate: RowLayout {
            id: line

            required property int index
            required property string key
            required property string type

            Layout.fillWidth: true
            spacing: 8
            transform: Translate { id: shift }

            SlideInAnimation {
                target: line
                shift: shift
            }

            AppTextField {
                placeholderText: "Field Name"
                Component.onCompleted: {
                    text = line.key
                    cursorPosition = text.length
                }
                onTextEdited: editor.rows.setProperty(line.index, "key", text)
                Layout.fillWidth: true
                Layout.preferredWidth: 2
            }
            ComboBox {
                id: typeBox

                model: editor.typeNames
                currentIndex: Math.max(0, editor.typeNames.indexOf(line.type))
                displayText: line.type
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                Accessible.name: "Field Type"
                topInset: 0
                bottomInset: 0
                onActivated: idx => editor.rows.setProperty(line.index, "type",
                                                            idx >= 0 ? editor.typeNames[idx]
                                                                     : "string")
                background: Rectangle {
                    implicitHeight: 46
                    radius: Theme.fieldRadius
                    color: Theme.fieldFill
                    border.color: typeBox.activeFocus ? Theme.primary : Theme.faint
                    border.width: typeBox.activeFocus ? 1.5 : 1
                }
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 46
            }
            IconButton {
                iconName: "delete_outline"
                iconColor: Theme.danger
                tooltip: "Remove Field"
                onClicked: editor.rows.remove(line.index)
            }
        }
    }

    AppButton {
        text: "Add Field"
        iconName: "add"
        onClicked: editor.rows.append({ "key": "", "type": "string" })
    }
}
