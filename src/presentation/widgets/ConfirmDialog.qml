import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A modal question with "Cancel" and a red confirming button. Only the confirming button runs
// the action; "Cancel", a click outside or Escape give no answer and change nothing.
AppDialog {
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

    topPadding: 0
    onClosed: _onConfirm = null

    AppText {
        width: parent.width
        text: dialog.text
        color: Theme.white(0.75)
        font.pixelSize: Theme.fontSizeBody
        wrapMode: Text.Wrap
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
            Layout.bottomMargin: Theme.spacingXLarge
            onClicked: dialog.close()
        }
        AppButton {
            text: dialog.confirmLabel
            variant: "text"
            foreground: Theme.danger
            Layout.rightMargin: Theme.spacingPage
            Layout.bottomMargin: Theme.spacingXLarge
            onClicked: {
                const onConfirm = dialog._onConfirm
                dialog.close()
                if (onConfirm)
                    onConfirm()
            }
        }
    }
}
