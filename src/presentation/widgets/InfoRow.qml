import QtQuick
import QtQuick.Layouts
import Veltrane

// A label, small and muted, over its value, which wraps over as many lines as it needs.
ColumnLayout {
    id: row

    property string label
    property string value

    spacing: 4

    Text {
        text: row.label
        color: Theme.fainter
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
    TextEdit {
        text: row.value
        color: Theme.white(0.87)
        selectionColor: Theme.primary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        wrapMode: TextEdit.WrapAnywhere
        readOnly: true
        selectByMouse: true
        Accessible.name: row.label
        Layout.fillWidth: true
    }
}
