import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veltrane

// Asks for a name: "Save" gives the trimmed text (possibly empty); "Cancel", a click
// outside or Escape gives nothing.
Dialog {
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

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: Theme.surface
    onOpened: field.forceActiveFocus()
    onClosed: _onName = null

    TextField {
        id: field

        width: parent.width
        placeholderText: dialog.hint
        Accessible.name: dialog.hint
        font.family: Theme.fontFamily
        onAccepted: saveButton.clicked()
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        AppButton {
            text: "Cancel"
            variant: "text"
            foreground: Theme.white(0.7)
            onClicked: dialog.close()
        }
        AppButton {
            id: saveButton

            text: "Save"
            variant: "filled"
            topPadding: 10
            bottomPadding: 10
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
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
