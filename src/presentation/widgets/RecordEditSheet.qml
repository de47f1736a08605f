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
    // Shows the record's "List of Items" setting, which the submit then gets.
    property bool withListMode: false
    // Saves (name, fields as [[name, type], ...], trimmed instructions, list mode); returns
    // the task.
    property var submit

    property string nameText
    property string instructionsText
    property bool listModeValue: false

    function edit(entry) {
        record = entry
        nameText = entry.name
        instructionsText = entry.customInstructions || ""
        listModeValue = entry.listMode === true
        rows.load(entry.fieldNames, entry.fieldTypes)
        open()
    }

    function save() {
        const name = nameText.trim()
        if (name === "")
            return
        if (!rows.valid)
            return
        submit(name, rows.schema(), instructionsText.trim(), listModeValue).then(function () { // qmllint disable type
            if (sheet.visible)
                sheet.close()
        })
    }

    initialFraction: 0.9
    minFraction: 0.5
    maxFraction: 0.95

    FieldSchemaModel {
        id: rows
    }

    Component {
        id: form

        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: Theme.spacingMedium

            AppText {
                text: sheet.nameLabel // qmllint disable unqualified
                color: Theme.muted
                font.pixelSize: Theme.fontSizeLabel
            }
            AppTextField {
                placeholderText: sheet.nameHint // qmllint disable unqualified
                Accessible.name: sheet.nameLabel // qmllint disable unqualified
                text: sheet.nameText // qmllint disable unqualified
                onTextEdited: sheet.nameText = text // qmllint disable unqualified
                Layout.fillWidth: true
            }
            RowLayout {
                visible: sheet.withListMode // qmllint disable unqualified
                Layout.fillWidth: true

                AppText {
                    text: qsTr("List of Items")
                    color: "white"
                    font.pixelSize: Theme.fontSizeBody
                    Layout.fillWidth: true
                }
                AppSwitch {
                    checked: sheet.listModeValue // qmllint disable unqualified
                    Accessible.name: qsTr("List of Items")
                    onToggled: sheet.listModeValue = checked // qmllint disable unqualified
                }
            }
            SectionHeading {
                visible: sheet.withInstructions // qmllint disable unqualified
                text: qsTr("Custom Instructions")
                color: "white"
                font.weight: Font.Bold
                Layout.topMargin: Theme.spacingSmall
            }
            ScrollView {
                visible: sheet.withInstructions // qmllint disable unqualified
                Layout.fillWidth: true
                // Grows with its text up to four lines, then scrolls.
                Layout.preferredHeight: Math.min(instructions.implicitHeight,
                                                 instructions.topPadding + instructions.bottomPadding
                                                 + 4 * fontMetrics.lineSpacing)

                TextArea {
                    id: instructions

                    placeholderText: qsTr("Add context for the AI...")
                    Accessible.name: qsTr("Custom Instructions")
                    // Tab moves on, as in "AI Instructions"; Ctrl+Tab types a tab.
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Tab && (event.modifiers & Qt.ControlModifier)) {
                            instructions.insert(instructions.cursorPosition, "\t")
                            event.accepted = true
                        } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                            instructions.nextItemInFocusChain(event.key === Qt.Key_Tab)
                                .forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason
                                                                           : Qt.BacktabFocusReason)
                            event.accepted = true
                        }
                    }
                    text: sheet.instructionsText // qmllint disable unqualified
                    onTextChanged: sheet.instructionsText = text // qmllint disable unqualified
                    wrapMode: TextArea.Wrap
                    color: "white"
                    placeholderTextColor: Theme.fainter
                    selectionColor: Theme.primary
                    font.pixelSize: Theme.fontSizeBody
                    padding: Theme.spacingMedium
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
                Layout.topMargin: Theme.spacingSmall

                SectionHeading {
                    text: sheet.fieldsHeading // qmllint disable unqualified
                    color: "white"
                    font.weight: Font.Bold
                    Layout.fillWidth: true
                }
                AppButton {
                    text: qsTr("Add Field")
                    iconName: "add"
                    compact: true
                    onClicked: rowList.addRow() // qmllint disable unqualified
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingPage
        anchors.rightMargin: Theme.spacingPage
        anchors.topMargin: Theme.spacingMedium
        anchors.bottomMargin: Theme.spacingXLarge
        spacing: Theme.spacingMedium

        // The schema sheet keeps its form above the rows; the template sheet scrolls it with them.
        Loader {
            active: !sheet.withInstructions
            visible: active
            sourceComponent: form
            Layout.fillWidth: true
        }

        FieldRowsEditor {
            id: rowList

            fields: rows
            Layout.fillWidth: true
            Layout.fillHeight: true
            header: sheet.withInstructions ? formHeader : null
            spacing: 0

            Component {
                id: formHeader

                Item {
                    width: ListView.view ? ListView.view.width : 0
                    implicitHeight: loader.implicitHeight + 12

                    Loader {
                        id: loader
                        width: parent.width
                        sourceComponent: form // qmllint disable unqualified
                    }
                }
            }
        }

        AppButton {
            text: qsTr("Save Changes")
            variant: "filled"
            Layout.fillWidth: true
            onClicked: sheet.save()
        }
    }
}
