pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A field schema's rows, one line each: name, type, remove. It only draws `fields`; what the
// rows mean as a schema is the model's. With `fitContent` the rows are as tall as they are,
// scrolled by the page around them, with "Add Field" under the last one; without, they scroll
// in a list of their own under an optional `header`.
ColumnLayout {
    id: editor

    required property FieldSchemaModel fields
    property bool fitContent: false
    // Rows slide in as they appear (the scrape page); a sheet shows them at once.
    property bool slideIn: false
    property alias header: list.header

    // The keyboard focus in the name field of the row at `index`, or on "Add Field" when
    // there is no row.
    function focusRow(index) {
        let line = null
        if (editor.fitContent) {
            line = rows.itemAt(index)
        } else {
            list.positionViewAtIndex(index, ListView.Contain)
            line = list.itemAtIndex(index)
        }
        if (line)
            line.nameField.forceActiveFocus(Qt.TabFocusReason) // qmllint disable type
        else if (editor.fitContent)
            addButton.forceActiveFocus(Qt.TabFocusReason)
    }

    function addRow() {
        editor.fields.append()
        focusRow(editor.fields.count - 1)
    }

    function removeRow(index) {
        editor.fields.remove(index)
        focusRow(Math.min(index, editor.fields.count - 1))
    }

    spacing: Theme.spacingSmall

    Column {
        visible: editor.fitContent
        spacing: editor.spacing
        Layout.fillWidth: true

        Repeater {
            id: rows

            model: editor.fitContent ? editor.fields : null
            delegate: rowDelegate
        }
    }

    AppButton {
        id: addButton

        visible: editor.fitContent
        text: qsTr("Add Field")
        iconName: "add"
        onClicked: editor.addRow()
    }

    ListView {
        id: list

        visible: !editor.fitContent
        model: editor.fitContent ? null : editor.fields
        delegate: rowDelegate
        spacing: Theme.spacingSmall
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Layout.fillWidth: true
        Layout.fillHeight: true
    }

    Component {
        id: rowDelegate

        RowLayout {
            id: line

            required property int index
            required property string name
            required property string type
            property alias nameField: nameField

            spacing: Theme.spacingSmall
            // A row removed by a reload lingers until it is deleted; keep it out of reach.
            visible: line.index >= 0
            width: editor.width
            transform: Translate { id: rowShift }

            SlideInAnimation {
                target: line
                shift: rowShift
                // Without the entrance, a row shows at once.
                progress: editor.slideIn ? 0 : 1
            }

            AppTextField {
                id: nameField

                placeholderText: qsTr("Field Name")
                text: line.name
                Component.onCompleted: cursorPosition = text.length
                onTextEdited: editor.fields.setName(line.index, text)
                Layout.fillWidth: true
                Layout.preferredWidth: 2
            }
            ComboBox {
                id: typeBox

                model: editor.fields.typeNames
                // A type outside the choices is shown as it is and kept until one is picked.
                currentIndex: editor.fields.typeNames.indexOf(line.type) // qmllint disable type
                displayText: line.type
                font.pixelSize: Theme.fontSizeBody
                Accessible.name: qsTr("Field Type")
                topInset: 0
                bottomInset: 0
                onActivated: idx => editor.fields.setType(line.index, editor.fields.typeNames[idx])
                background: Rectangle {
                    implicitHeight: Theme.controlHeight
                    radius: Theme.fieldRadius
                    color: Theme.fieldFill
                    border.color: typeBox.activeFocus ? Theme.primary : Theme.faint
                    border.width: typeBox.activeFocus ? 1.5 : 1
                }
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: Theme.controlHeight
            }
            IconButton {
                iconName: "delete_outline"
                iconColor: Theme.danger
                tooltip: qsTr("Remove Field")
                onClicked: editor.removeRow(line.index)
            }
        }
    }
}
