import QtQuick
import QtQuick.Controls
import Veltrane

// A result as a tree of labelled values in a surface box, drawn from the flat rows of
// ResultRowsModel so that only the visible rows are built; a stored text that is not JSON shows
// as "Raw: " and the text, without the box. A right-click on a row offers to copy its value.
Item {
    id: viewer

    property RunResult result
    // The box grows with its rows up to this height, then scrolls.
    property real maxHeight: 1e9

    signal message(string text)

    implicitHeight: rows.raw ? rawText.implicitHeight : box.height

    ResultRowsModel {
        id: rows
        result: viewer.result
    }

    AppMenu {
        id: rowMenu

        property int row: -1

        function copy(asJson) {
            rows.copy(row, asJson)
            viewer.message(qsTr("Value copied"))
        }

        AppMenuItem {
            text: qsTr("Copy value")
            onTriggered: rowMenu.copy(false)
        }
        AppMenuItem {
            text: qsTr("Copy as JSON")
            onTriggered: rowMenu.copy(true)
        }
    }

    TextEdit {
        id: rawText

        visible: rows.raw
        width: parent.width
        text: rows.rawText
        readOnly: true
        textFormat: TextEdit.PlainText
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: Theme.white(0.87)
        selectionColor: Theme.primary
        font.pixelSize: Theme.fontSizeBody
        Accessible.name: text
    }

    Rectangle {
        id: box

        visible: !rows.raw
        width: parent.width
        height: Math.min(list.contentHeight, viewer.maxHeight - 32) + 32
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.tint(Theme.primary, 0.3)

        ListView {
            id: list

            anchors.fill: parent
            anchors.margins: Theme.spacingLarge
            clip: true
            model: rows
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: ResultRowDelegate {
                id: rowDelegate

                width: ListView.view.width
                onContextMenuRequested: (index, position) => {
                    rowMenu.row = index
                    rowMenu.popup(rowDelegate, position)
                }
            }
        }
    }
}
