import QtQuick
import Veltrane

// One display row of a result: a key label, an "ITEM n" heading (with its page's URL when the
// result holds one item per page), a selectable value or a divider, indented by its depth. A
// right-click asks for the row's context menu.
Item {
    id: row

    required property string kind
    required property string text
    required property int depth
    required property string detail
    required property int index
    // What a screen reader says for the row: a value with its key ("TITLE: Product 3"), an
    // item with its page's URL; empty for a key already said with its value.
    required property string spoken

    signal contextMenuRequested(int index, point position)

    readonly property real indent: depth * 16

    implicitHeight: kind === "divider" ? 17
                                       : Math.max(content.implicitHeight,
                                                  urlText.visible ? urlText.implicitHeight : 0)
                                         + (kind === "value" ? 8 : 4)

    // The keyboard's place in the tree, while the tree has the focus.
    Rectangle {
        visible: row.ListView.isCurrentItem && row.ListView.view !== null
                 && row.ListView.view.activeFocus
        x: row.indent - 4
        width: row.width - x
        height: row.height
        radius: 4
        color: Theme.tint(Theme.primary, 0.18)
        border.color: Theme.accent
    }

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

        // On the text itself: it takes the presses before anything under it could.
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => row.contextMenuRequested(
                          row.index, content.mapToItem(row, eventPoint.position))
        }
    }

    TextEdit {
        id: urlText

        visible: row.kind === "heading" && row.detail !== ""
        x: content.x + content.contentWidth + 12
        y: content.y
        width: Math.max(0, row.width - x)
        text: row.detail
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.WrapAnywhere
        selectionColor: Theme.primary
        color: Theme.muted
        font.pixelSize: Theme.fontSizeSmall
        // Read with its item's heading.
        Accessible.ignored: true
    }
}
