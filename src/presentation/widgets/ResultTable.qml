import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import Veltrane

// The result as a table over ResultTableModel: a URL column, one per field; only the visible
// cells are built. A click on a header sorts by its column (again: the other way, then back to
// the result's order); its right edge drags to resize the column. A click selects a row,
// Ctrl-click adds or takes one away, Shift-click a range; Ctrl+C or "Copy Rows" copies the
// selected rows as tab-separated lines. A long cell shows one line, its whole text in a tip.
ColumnLayout {
    id: view

    property alias result: table.result
    // The table grows with its rows up to this height, then scrolls.
    property real maxHeight: 1e9
    readonly property alias model: table
    // Widths the user dragged a column to, by column.
    property var _widths: ({})

    signal message(string text)

    // The rows with a selected cell: a column that came in after a row was picked (a new key,
    // the error column) is not selected in it, and the row still counts.
    function selectedRows() {
        const indexes = selection.selectedIndexes // qmllint disable type
        const rows = []
        for (let i = 0; i < indexes.length; ++i) {
            if (!rows.includes(indexes[i].row))
                rows.push(indexes[i].row)
        }
        return rows
    }

    function copySelected() {
        const rows = selectedRows()
        if (rows.length === 0)
            return
        table.copyRows(rows)
        message(rows.length === 1 ? qsTr("1 row copied") : qsTr("%1 rows copied").arg(rows.length))
    }

    // Click, Ctrl-click and Shift-click on row `row`.
    function pick(row, modifiers) {
        const index = table.index(row, 0)
        if (modifiers & Qt.ControlModifier) {
            selection.select(index, ItemSelectionModel.Toggle | ItemSelectionModel.Rows)
        } else if ((modifiers & Qt.ShiftModifier) && selection.currentIndex.valid) {
            const from = Math.min(row, selection.currentIndex.row)
            const to = Math.max(row, selection.currentIndex.row)
            selection.clearSelection()
            for (let r = from; r <= to; ++r)
                selection.select(table.index(r, 0), ItemSelectionModel.Select | ItemSelectionModel.Rows)
            return
        } else {
            selection.select(index, ItemSelectionModel.ClearAndSelect | ItemSelectionModel.Rows)
        }
        selection.setCurrentIndex(index, ItemSelectionModel.NoUpdate)
        cells.forceActiveFocus(Qt.MouseFocusReason)
    }

    spacing: Theme.spacingSmall

    ResultTableModel {
        id: table
        // Other columns: the widths dragged for the old ones no longer apply.
        onColumnNamesChanged: view._widths = {}
    }

    ItemSelectionModel {
        id: selection
        model: table
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingSmall

        AppTextField {
            id: filterField

            placeholderText: qsTr("Filter rows")
            leadingIcon: "filter_list"
            Accessible.name: qsTr("Filter rows")
            onTextChanged: table.filterText = text
            Layout.fillWidth: true
        }
        AppText {
            text: cells.rows === table.recordCount
                  ? (cells.rows === 1 ? qsTr("1 row") : qsTr("%1 rows").arg(cells.rows))
                  : qsTr("%1 of %2 rows").arg(cells.rows).arg(table.recordCount)
            color: Theme.muted
            font.pixelSize: Theme.fontSizeLabel
            Accessible.name: text
        }
        AppButton {
            text: qsTr("Copy Rows")
            iconName: "content_copy"
            compact: true
            enabled: selection.hasSelection
            onClicked: view.copySelected()
        }
    }

    Rectangle {
        id: box

        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(header.height + cells.contentHeight + cells.bottomMargin,
                                         view.maxHeight) + 2
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.tint(Theme.primary, 0.3)
        clip: true

        HorizontalHeaderView {
            id: header

            x: 1
            y: 1
            width: parent.width - 2
            syncView: cells
            clip: true
            Accessible.ignored: true

            delegate: Rectangle {
                id: head

                required property int index
                required property string display

                implicitWidth: 160
                implicitHeight: 32
                color: Theme.white(0.06)
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: display

                AppText {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacingSmall
                    anchors.rightMargin: Theme.spacingSmall
                    verticalAlignment: Text.AlignVCenter
                    text: head.display + (table.sortColumn !== head.index ? "" // qmllint disable unqualified
                                          : table.sortOrder === Qt.AscendingOrder ? " ▲" : " ▼")
                    font.pixelSize: Theme.fontSizeLabel
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                TapHandler {
                    onTapped: table.toggleSort(head.index) // qmllint disable unqualified
                }
                // Drags the column's right edge.
                MouseArea {
                    width: 8
                    height: parent.height
                    anchors.right: parent.right
                    cursorShape: Qt.SplitHCursor
                    property real startX
                    property real startWidth
                    onPressed: mouse => {
                        startX = mapToItem(header, mouse.x, 0).x
                        startWidth = head.width
                    }
                    onPositionChanged: mouse => {
                        const width = Math.max(48, startWidth + mapToItem(header, mouse.x, 0).x - startX)
                        view._widths[head.index] = width
                        cells.forceLayout()
                    }
                }
            }
        }

        TableView {
            id: cells

            x: 1
            y: header.y + header.height
            width: parent.width - 2
            height: parent.height - y - 1
            clip: true
            model: table
            selectionModel: selection
            boundsBehavior: Flickable.StopAtBounds
            columnSpacing: 0
            rowSpacing: 0
            activeFocusOnTab: true
            Accessible.role: Accessible.Table
            Accessible.name: qsTr("Result table")
            ScrollBar.vertical: ScrollBar {}
            // Below the last row, and only when the columns are wider than the view.
            ScrollBar.horizontal: ScrollBar {
                id: horizontalBar
                policy: cells.contentWidth > cells.width + 1 ? ScrollBar.AsNeeded
                                                             : ScrollBar.AlwaysOff
            }
            bottomMargin: horizontalBar.visible ? horizontalBar.height : 0
            // The URL column wider than the rest, each column at least as wide as the view
            // shared out.
            columnWidthProvider: column => {
                const set = view._widths[column]
                if (set !== undefined)
                    return set
                const share = width / Math.max(1, columns)
                return Math.max(column === 0 ? 240 : 160, share)
            }
            onWidthChanged: forceLayout()
            Keys.onPressed: event => {
                if (event.matches(StandardKey.Copy)) {
                    view.copySelected()
                    event.accepted = true
                }
            }

            delegate: Rectangle {
                id: cell

                required property int row
                required property int column
                required property string display
                required property bool failed
                required property bool selected

                implicitWidth: 160
                implicitHeight: 32
                color: selected ? Theme.tint(Theme.primary, 0.35)
                                : row % 2 ? Theme.white(0.02) : "transparent"
                Accessible.role: Accessible.Cell
                Accessible.name: display

                AppText {
                    id: cellText

                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacingSmall
                    anchors.rightMargin: Theme.spacingSmall
                    verticalAlignment: Text.AlignVCenter
                    text: cell.display
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: cell.failed && cell.column > 0 ? Theme.danger : Theme.white(0.87)
                    font.pixelSize: Theme.fontSizeLabel
                    Accessible.ignored: true
                }
                ToolTip.visible: pointer.containsMouse && cellText.truncated
                ToolTip.text: cell.display
                ToolTip.delay: 500

                MouseArea {
                    id: pointer

                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: mouse => view.pick(cell.row, mouse.modifiers)
                }
            }
        }
    }
}
