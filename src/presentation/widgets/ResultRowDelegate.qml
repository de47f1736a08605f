import QtQuick
import Veltrane

// One display row of a result: a key label, an "ITEM n" heading, a selectable value or a
// divider, indented by its depth.
Item {
    id: row

    required property string kind
    required property string text
    required property int depth
    // What a screen reader says for the row: a value with its key ("TITLE: Product 3"); empty
    // for a key already said with its value.
    required property string spoken

    readonly property real indent: depth * 16

    implicitHeight: kind === "divider" ? 17 : content.implicitHeight + (kind === "value" ? 8 : 4)

    Rectangle {
        visible: row.kind === "divider"
        x: row.indent
        width: row.width - row.indent
        height: 1
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.white(0.08)
    }

    TextEdit {
        id: content

        visible: row.kind !== "divider"
        x: row.indent
        y: row.kind === "value" ? 0 : 4
        width: row.width - row.indent
        text: row.text
        readOnly: true
        textFormat: TextEdit.PlainText
        selectByMouse: row.kind === "value"
        wrapMode: TextEdit.Wrap
        selectionColor: Theme.primary
        color: row.kind === "value" ? Theme.white(0.87) : Theme.accent
        font.pixelSize: row.kind === "value" ? Theme.fontSizeBody : Theme.fontSizeSmall
        font.weight: row.kind === "heading" ? Font.Black
                                            : row.kind === "label" ? Font.Bold : Font.Normal
        font.letterSpacing: row.kind === "value" ? 0 : 0.5
        Accessible.role: Accessible.StaticText
        Accessible.name: row.spoken
        Accessible.ignored: row.spoken === ""
    }
}
