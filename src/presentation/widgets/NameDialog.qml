import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// Asks for a name: "Save" gives the trimmed text, and is disabled while that is empty (an
// entry without a name cannot be told apart in a list); "Cancel", a click outside or Escape
// gives nothing.
AppDialog {
    id: dialog

    property string hint
    property var _onName: null

    // Opens the dialog; onName(text) runs only when the user saves.
    function ask(heading, hintText, onName) {
        title = heading
        hint = hintText
        _onName = onName
        field.text = ""
        open()
    }

    topPadding: Theme.spacingSmall
    onOpened: field.forceActiveFocus()
    onClosed: _onName = null

    AppTextField {
        id: field

        width: parent.width
        placeholderText: dialog.hint
        onAccepted: {
            if (saveButton.enabled)
                saveButton.clicked()
        }
    }

    // The margins around the row, not on one button, so both buttons share one centre line.
    footer: Item {
        implicitHeight: buttons.implicitHeight + Theme.spacingXLarge

        RowLayout {
            id: buttons

            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingPage
            spacing: Theme.spacingSmall

            Item {
                Layout.fillWidth: true
            }
            AppButton {
                text: qsTr("Cancel")
                variant: "text"
                foreground: Theme.white(0.7)
                onClicked: dialog.close()
            }
            AppButton {
                id: saveButton

                text: qsTr("Save")
                variant: "filled"
                enabled: field.text.trim() !== ""
                topPadding: Theme.spacingCompact
                bottomPadding: Theme.spacingCompact
                onClicked: {
                    const onName = dialog._onName
                    const name = field.text.trim()
                    dialog.close()
                    if (onName)
                        onName(name)
                }
            }
        }
    }
}
