import QtQuick
import QtQuick.Layouts
import Veltrane

// A label, small and muted, over its value, which wraps over as many lines as it needs.
ColumnLayout {
    id: row

    property string label
    property string value

    spacing: Theme.spacingTiny

    Caption {
        text: row.label
    }
    TextEdit {
        text: row.value
        color: Theme.white(0.87)
        selectionColor: Theme.primary
        font.pixelSize: Theme.fontSizeBody
        wrapMode: TextEdit.WrapAnywhere
        readOnly: true
        textFormat: TextEdit.PlainText
        selectByMouse: true
        // Read as text, the value with its label: a selectable field named by its label
        // alone reads as an empty filler.
        Accessible.role: Accessible.StaticText
        Accessible.name: row.label + ": " + row.value
        Layout.fillWidth: true
    }
}
