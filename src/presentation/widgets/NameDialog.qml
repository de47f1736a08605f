import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// Asks for a name: "Save" gives the trimmed text (possibly empty); "Cancel", a click
// outside or Escape gives nothing.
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
        onAccepted: saveButton.clicked()
    }

    footer: RowLayout {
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
            topPadding: Theme.spacingCompact
            bottomPadding: Theme.spacingCompact
            Layout.rightMargin: Theme.spacingPage
            Layout.bottomMargin: Theme.spacingXLarge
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
