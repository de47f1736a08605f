import QtQuick
import QtQuick.Controls
import Veltrane

// A result as a tree of labelled values in a surface box, drawn from the flat rows of
// ResultRowsModel so that only the visible rows are built; a stored text that is not JSON shows
// as "Raw: " and the text, without the box. A right-click on a row offers to copy its value.
// By keyboard: Tab reaches the tree, the arrows, Home/End and Page Up/Down move over its rows,
// Ctrl+C copies the current row's value and the Menu key or Shift+F10 opens its copy menu.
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

    // The nearest row at or past `from` (going by `step`) that is said aloud; `from` itself
    // when there is none that way.
    function _readable(from, step) {
        for (let row = from; row >= 0 && row < list.count; row += step) {
            if (rows.spokenText(row) !== "")
                return row
        }
        return list.currentIndex >= 0 ? list.currentIndex : -1
    }

    function _moveTo(row, step) {
        const target = _readable(Math.max(0, Math.min(list.count - 1, row)), step)
        if (target >= 0)
            list.currentIndex = target
    }

    function openRowMenu() {
        if (list.currentIndex < 0)
            _moveTo(0, 1)
        if (list.currentIndex < 0)
            return
        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        rowMenu.row = list.currentIndex
        const item = list.currentItem as ResultRowDelegate
        if (item)
            rowMenu.popup(item, item.indent, item.height)
        else
            rowMenu.popup(list, 0, 0)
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
            currentIndex: -1
            activeFocusOnTab: count > 0
            keyNavigationEnabled: false // the keys below skip the rows not said aloud
            highlightMoveDuration: 0
            interactive: contentHeight > height
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Result tree")
            // Said as the keyboard moves: the current row with its key or item.
            Accessible.description: currentIndex >= 0 && currentIndex < count
                                    ? rows.spokenText(currentIndex)
                                    : qsTr("%1 rows").arg(count)
            onActiveFocusChanged: {
                if (activeFocus && currentIndex < 0)
                    viewer._moveTo(0, 1)
            }
            Keys.onPressed: event => {
                const page = Math.max(1, Math.floor(list.height / 24) - 1)
                const shift = (event.modifiers & Qt.ShiftModifier) !== 0
                const row = list.currentIndex
                event.accepted = true
                if (event.matches(StandardKey.Copy)) {
                    if (row >= 0) {
                        rowMenu.row = row
                        rowMenu.copy(false)
                    }
                } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && shift))
                    viewer.openRowMenu()
                else if (event.key === Qt.Key_Down)
                    viewer._moveTo(row + 1, 1)
                else if (event.key === Qt.Key_Up)
                    viewer._moveTo(row - 1, -1)
                else if (event.key === Qt.Key_PageDown)
                    viewer._moveTo(row + page, 1)
                else if (event.key === Qt.Key_PageUp)
                    viewer._moveTo(row - page, -1)
                else if (event.key === Qt.Key_Home)
                    viewer._moveTo(0, 1)
                else if (event.key === Qt.Key_End)
                    viewer._moveTo(list.count - 1, -1)
                else
                    event.accepted = false
            }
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
