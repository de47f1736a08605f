import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A modal question with "Cancel" and a red confirming button. Only the confirming button runs
// the action; "Cancel", a click outside or Escape give no answer and change nothing.
Dialog {
    id: dialog

    property string text
    property string confirmLabel
    property var _onConfirm: null

    function ask(heading, question, confirm, onConfirm) {
        title = heading
        text = question
        confirmLabel = confirm
        _onConfirm = onConfirm
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 0
    onClosed: _onConfirm = null

    background: Rectangle {
        color: Theme.surface
        radius: 16
        border.color: Theme.faint
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.6)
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
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Text {
        width: parent.width
        text: dialog.text
        color: Theme.white(0.75)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        wrapMode: Text.Wrap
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
            Layout.bottomMargin: 20
            onClicked: dialog.close()
        }
        AppButton {
            text: dialog.confirmLabel
            variant: "text"
            foreground: Theme.danger
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: {
                const onConfirm = dialog._onConfirm
                dialog.close()
                if (onConfirm)
                    onConfirm()
            }
        }
    }
}
