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
// By keyboard: the arrows, Home/End and Page Up/Down move the current cell and select its row
// (with Shift: a range, with Ctrl: the cell alone moves), Space selects or, with Ctrl, toggles
// the row, Ctrl+A selects all; a header takes the focus and sorts with Enter or Space; the Menu
// key or Shift+F10 (or a right-click) opens the rows' copy menu.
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

    function copySelected(withHeaders) {
        const rows = selectedRows()
        if (rows.length === 0)
            return
        table.copyRows(rows, withHeaders === true)
        message(rows.length === 1 ? qsTr("1 row copied") : qsTr("%1 rows copied").arg(rows.length))
    }

    // The row a keyboard move starts from: a Shift-move selects from here.
    property int _anchorRow: -1

    // A row as a screen reader says it: each cell with its column's name.
    function rowText(row) {
        const names = table.columnNames
        const parts = []
        for (let c = 0; c < names.length; ++c) {
            const text = table.cell(row, c)
            if (text !== "")
                parts.push(names[c] + ": " + text)
        }
        return parts.join(", ")
    }

    function selectAllRows() {
        if (cells.rows === 0)
            return
        selection.select(table.index(0, 0), ItemSelectionModel.ClearAndSelect | ItemSelectionModel.Rows)
        for (let r = 1; r < cells.rows; ++r)
            selection.select(table.index(r, 0), ItemSelectionModel.Select | ItemSelectionModel.Rows)
    }

    // Makes the cell current and shows it; selects its row (extend: the rows from the anchor
    // to it; keep: leaves the selection as it is).
    function moveTo(row, column, extend, keep) {
        if (cells.rows === 0)
            return
        row = Math.max(0, Math.min(cells.rows - 1, row))
        column = Math.max(0, Math.min(cells.columns - 1, column))
        const index = table.index(row, column)
        if (extend) {
            if (view._anchorRow < 0)
                view._anchorRow = selection.currentIndex.valid ? selection.currentIndex.row : row
            const from = Math.min(row, view._anchorRow)
            const to = Math.max(row, view._anchorRow)
            selection.clearSelection()
            for (let r = from; r <= to; ++r)
                selection.select(table.index(r, 0), ItemSelectionModel.Select | ItemSelectionModel.Rows)
        } else if (!keep) {
            view._anchorRow = row
            selection.select(index, ItemSelectionModel.ClearAndSelect | ItemSelectionModel.Rows)
        }
        selection.setCurrentIndex(index, ItemSelectionModel.NoUpdate)
        cells.positionViewAtCell(Qt.point(column, row), TableView.Contain)
    }

    // The copy menu of the selected rows (the current one when none is), beside the current
    // cell.
    function openRowMenu() {
        if (cells.rows === 0)
            return
        if (!selection.hasSelection)
            moveTo(selection.currentIndex.valid ? selection.currentIndex.row : 0,
                   selection.currentIndex.valid ? selection.currentIndex.column : 0, false, false)
        const current = selection.currentIndex
        const item = current.valid ? cells.itemAtCell(Qt.point(current.column, current.row)) : null
        if (item)
            rowMenu.popup(item, 0, item.height)
        else
            rowMenu.popup(cells, 0, 0)
    }

    // Click, Ctrl-click and Shift-click on row `row`.
    function pick(row, modifiers) {
        const current = selection.currentIndex
        const index = table.index(row, current.valid && current.row === row ? current.column : 0)
        view._anchorRow = row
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

    AppMenu {
        id: rowMenu

        AppMenuItem {
            text: qsTr("Copy Rows")
            onTriggered: view.copySelected(false)
        }
        AppMenuItem {
            text: qsTr("Copy with Headers")
            onTriggered: view.copySelected(true)
        }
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
                activeFocusOnTab: true
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: display
                Accessible.description: table.sortColumn !== head.index ? "" // qmllint disable unqualified
                                        : table.sortOrder === Qt.AscendingOrder ? qsTr("sorted ascending")
                                                                                : qsTr("sorted descending")
                Accessible.onPressAction: table.toggleSort(head.index) // qmllint disable unqualified
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                            || event.key === Qt.Key_Enter) {
                        table.toggleSort(head.index) // qmllint disable unqualified
                        event.accepted = true
                    }
                }

                FocusRing {}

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
            // Qt 6.4's table gives assistive tools no table interface and its cells in no
            // order: the row under the keyboard is said here as it moves, with its cells'
            // column names and whether it is selected.
            Accessible.description: {
                const current = selection.currentIndex
                if (!current.valid || current.row >= rows)
                    return qsTr("%1 rows").arg(rows)
                // Read so that a change of the selection says the row again.
                const selectedNow = selection.selectedIndexes // qmllint disable type
                const selected = selectedNow.length > 0
                                 && selection.isRowSelected(current.row, current.parent) // qmllint disable type
                return qsTr("Row %1 of %2%3: %4").arg(current.row + 1).arg(rows)
                    .arg(selected ? qsTr(", selected") : "").arg(view.rowText(current.row))
            }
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
                const current = selection.currentIndex
                const row = current.valid ? current.row : -1
                const column = current.valid ? current.column : 0
                const shift = (event.modifiers & Qt.ShiftModifier) !== 0
                const control = (event.modifiers & Qt.ControlModifier) !== 0
                const page = Math.max(1, Math.floor(cells.height / 32) - 1)
                event.accepted = true
                if (event.matches(StandardKey.Copy))
                    view.copySelected(false)
                else if (event.matches(StandardKey.SelectAll))
                    view.selectAllRows()
                else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && shift))
                    view.openRowMenu()
                else if (event.key === Qt.Key_Space && row >= 0)
                    view.pick(row, event.modifiers & Qt.ControlModifier)
                else if (event.key === Qt.Key_Down)
                    view.moveTo(row + 1, column, shift, control)
                else if (event.key === Qt.Key_Up)
                    view.moveTo(Math.max(0, row - 1), column, shift, control)
                else if (event.key === Qt.Key_Right)
                    view.moveTo(Math.max(0, row), column + 1, false, true)
                else if (event.key === Qt.Key_Left)
                    view.moveTo(Math.max(0, row), column - 1, false, true)
                else if (event.key === Qt.Key_PageDown)
                    view.moveTo(row + page, column, shift, control)
                else if (event.key === Qt.Key_PageUp)
                    view.moveTo(Math.max(0, row - page), column, shift, control)
                else if (event.key === Qt.Key_Home)
                    control ? view.moveTo(0, column, shift, false) : view.moveTo(Math.max(0, row), 0, false, true)
                else if (event.key === Qt.Key_End)
                    control ? view.moveTo(cells.rows - 1, column, shift, false)
                            : view.moveTo(Math.max(0, row), cells.columns - 1, false, true)
                else
                    event.accepted = false
            }

            delegate: Rectangle {
                id: cell

                required property int row
                required property int column
                required property string display
                required property bool failed
                required property bool selected
                required property bool current

                implicitWidth: 160
                implicitHeight: 32
                color: selected ? Theme.tint(Theme.primary, 0.35)
                                : row % 2 ? Theme.white(0.02) : "transparent"
                Accessible.role: Accessible.Cell
                Accessible.name: (table.columnNames[column] || "") + ": " + display // qmllint disable unqualified
                Accessible.selected: selected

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

                // The keyboard's current cell, while the table has the focus.
                Rectangle {
                    anchors.fill: parent
                    visible: cell.current && cells.activeFocus // qmllint disable unqualified
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.accent
                }

                MouseArea {
                    id: pointer

                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: mouse => {
                        if (mouse.button === Qt.RightButton) {
                            if (!cell.selected)
                                view.pick(cell.row, 0)
                            rowMenu.popup(cell, mouse.x, mouse.y)
                            return
                        }
                        view.pick(cell.row, mouse.modifiers)
                    }
                }
            }
        }
    }
}
