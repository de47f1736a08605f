import QtQuick
import QtQuick.Controls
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
    padding: 24
    topPadding: 8

    background: Rectangle {
        color: Theme.surface
        radius: 16
        border.color: Theme.faint
    }

    header: Text {
        text: dialog.title
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeTitle
        font.weight: Font.DemiBold
        topPadding: 24
        leftPadding: 24
        bottomPadding: 16
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.6)
    }
    onOpened: field.forceActiveFocus()
    onClosed: _onName = null

    AppTextField {
        id: field

        width: parent.width
        placeholderText: dialog.hint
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
