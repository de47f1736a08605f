import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// Edits a library entry's name, optional instructions and fields in a bottom sheet. Each
// opening starts from the record as it is then, and closing discards every change. "Save Changes" saves only a trimmed, non-empty name with at least one named field;
// otherwise it does nothing and says nothing.
BottomSheet {
    id: sheet

    // The entry as the notifier's get() gives it: name, fieldNames, fieldTypes and, for a
    // template, customInstructions.
    property var record: ({})
    property string nameLabel
    property string nameHint
    property string fieldsHeading
    property bool withInstructions: false
    // Saves (name, fields as [[name, type], ...], trimmed instructions); returns the task.
    property var submit
    readonly property var typeNames: ["string", "number", "boolean", "object", "array"]

    property string nameText
    property string instructionsText

    function edit(entry) {
        record = entry
        nameText = entry.name
        instructionsText = entry.customInstructions || ""
        rows.clear()
        for (let i = 0; i < entry.fieldNames.length; ++i)
            rows.append({ "key": entry.fieldNames[i], "type": entry.fieldTypes[i] })
        open()
    }

    // The rows' fields by the save rule: names trimmed, blank names dropped, a repeated name
    // keeping the first one's place and the last one's type.
    function fieldPairs() {
        const pairs = []
        const positions = new Map()
        for (let i = 0; i < rows.count; ++i) {
            const name = rows.get(i).key.trim()
            if (name === "")
                continue
            if (positions.has(name)) {
                pairs[positions.get(name)][1] = rows.get(i).type
            } else {
                positions.set(name, pairs.length)
                pairs.push([name, rows.get(i).type])
            }
        }
        return pairs
    }

    function save() {
        const name = nameText.trim()
        if (name === "")
            return
        const fields = fieldPairs()
        if (fields.length === 0)
            return
        submit(name, fields, instructionsText.trim()).then(function () {
            if (sheet.visible)
                sheet.close()
        })
    }

    initialFraction: 0.9
    minFraction: 0.5
    maxFraction: 0.95

    ListModel {
        id: rows
    }

    Component {
        id: form

        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 12

            Text {
                text: sheet.nameLabel
                color: Theme.muted
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            AppTextField {
                placeholderText: sheet.nameHint
                Accessible.name: sheet.nameLabel
                text: sheet.nameText
                onTextEdited: sheet.nameText = text
                Layout.fillWidth: true
            }
            Text {
                visible: sheet.withInstructions
                text: "Custom Instructions"
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                Layout.topMargin: 8
            }
            ScrollView {
                visible: sheet.withInstructions
                Layout.fillWidth: true
                // Grows with its text up to four lines, then scrolls.
                Layout.preferredHeight: Math.min(instructions.implicitHeight,
                                                 instructions.topPadding + instructions.bottomPadding
                                                 + 4 * fontMetrics.lineSpacing)

                TextArea {
                    id: instructions

                    placeholderText: "Add context for the AI..."
                    Accessible.name: "Custom Instructions"
                    text: sheet.instructionsText
                    onTextChanged: sheet.instructionsText = text
                    wrapMode: TextArea.Wrap
                    color: "white"
                    placeholderTextColor: Theme.fainter
                    selectionColor: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    padding: 12
                    background: Rectangle {
                        radius: Theme.fieldRadius
                        color: Theme.fieldFill
                        border.width: instructions.activeFocus ? 1.5 : 1
                        border.color: instructions.activeFocus ? Theme.primary : Theme.faint
                    }
                }
                FontMetrics {
                    id: fontMetrics
                    font: instructions.font
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8

                Text {
                    text: sheet.fieldsHeading
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                    Layout.fillWidth: true
                }
                AppButton {
                    text: "Add Field"
                    iconName: "add"
                    compact: true
                    onClicked: rows.append({ "key": "", "type": "string" })
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 12
        anchors.bottomMargin: 20
        spacing: 12

        // The schema sheet keeps its form above the rows; the template sheet scrolls it with them.
        Loader {
            active: !sheet.withInstructions
            visible: active
            sourceComponent: form
            Layout.fillWidth: true
        }

        ListView {
            id: rowList

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: rows
            header: sheet.withInstructions ? formHeader : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: RowLayout {
                id: line

                required property int index
                required property string key
                required property string type

                width: ListView.view.width
                spacing: 8
                // A row removed by a new opening lingers until it is deleted; keep it out of reach.
                visible: line.index >= 0

                AppTextField {
                    placeholderText: "Field Name"
                    text: line.key
                    onTextEdited: rows.setProperty(line.index, "key", text)
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                }
                ComboBox {
                    id: typeBox

                    model: sheet.typeNames
                    // A type outside the choices is shown as it is and kept until one is picked.
                    currentIndex: sheet.typeNames.indexOf(line.type)
                    displayText: line.type
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    Accessible.name: "Field Type"
                    topInset: 0
                    bottomInset: 0
                    onActivated: index => rows.setProperty(line.index, "type", sheet.typeNames[index])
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
                    iconName: "remove_circle_outline"
                    iconColor: Theme.danger
                    tooltip: "Remove Field"
                    onClicked: rows.remove(line.index)
                }
            }

            Component {
                id: formHeader

                Item {
                    width: ListView.view ? ListView.view.width : 0
                    implicitHeight: loader.implicitHeight + 12

                    Loader {
                        id: loader
                        width: parent.width
                        sourceComponent: form
                    }
                }
            }
        }

        AppButton {
            text: "Save Changes"
            variant: "filled"
            Layout.fillWidth: true
            onClicked: sheet.save()
        }
    }
}
