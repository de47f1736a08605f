import QtQuick
import QtTest
import Veltrane

// The result viewer: what it shows, row by row, for the result shapes worth telling apart.
TestCase {
    id: test

    name: "ResultViewer"
    when: windowShown
    visible: true
    width: 800
    height: 900

    Finder {
        id: find
        test: test
    }

    RunResult {
        id: shown
    }

    ResultViewer {
        id: viewer
        width: parent.width
        result: shown
    }

    // One page's result as the history stores it.
    function show(text) {
        shown.clear()
        shown.addEntry("https://a.test/", text)
    }

    // The rows as shown, top to bottom; a divider reads "---".
    function shownRows() {
        return find.all(item => item.kind !== undefined && item.depth !== undefined)
            .sort((a, b) => a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
            .map(row => row.kind === "divider" ? "---" : row.text)
    }

    function test_rows_data() {
        return [
            { tag: "null", json: "null", rows: ["null"] },
            { tag: "empty object", json: "{}", rows: [] },
            { tag: "array of two texts", json: '{"tags":["red","blue"]}',
              rows: ["TAGS", "ITEM 1", "red", "---", "ITEM 2", "blue"] },
            { tag: "array of one object", json: '[{"name":"Lamp","price":12}]',
              rows: ["NAME", "Lamp", "PRICE", "12"] },
            { tag: "nested arrays", json: '[[1,2],[3]]',
              rows: ["ITEM 1", "ITEM 1", "1", "---", "ITEM 2", "2", "---", "ITEM 2", "3"] },
            { tag: "numbers and keys keep their form", json: '{"ticketPrice":2.0,"count":3,"ok":true,"none":null}',
              rows: ["TICKET PRICE", "2.0", "COUNT", "3", "OK", "true", "NONE", "null"] }
        ]
    }

    function test_rows(data) {
        show(data.json)
        tryVerify(() => shownRows().join("|") === data.rows.join("|"), 1000,
                  "shown: " + shownRows().join("|"))
        verify(!find.shows("Raw: " + data.json))
    }

    function test_text_that_is_not_json_shows_raw() {
        show("Sorry, no data here")
        tryVerify(() => find.shows("Raw: Sorry, no data here"))
        compare(shownRows(), [])
    }

    SignalSpy {
        id: viewerMessages
        target: viewer
        signalName: "message"
    }

    TextEdit {
        id: pasteTarget
    }

    function clipboardText() {
        pasteTarget.text = ""
        pasteTarget.paste()
        return pasteTarget.text
    }

    // A right-click on a row offers to copy what it stands for, as text or as JSON.
    function test_context_menu_copies_a_value_data() {
        return [
            { tag: "text value", row: "Product 3", item: "Copy value", copied: "Product 3" },
            { tag: "text value as JSON", row: "Product 3", item: "Copy as JSON",
              copied: '"Product 3"' },
            { tag: "number as written", row: "12.50", item: "Copy value", copied: "12.50" },
            { tag: "key of a list", row: "TAGS", item: "Copy as JSON", copied: '["new","sale"]' },
            { tag: "item heading", row: "ITEM 2", item: "Copy value", copied: "sale" }
        ]
    }

    function test_context_menu_copies_a_value(data) {
        show('{"title":"Product 3","price":12.50,"tags":["new","sale"]}')
        tryVerify(() => shownRows().length === 10)
        viewerMessages.clear()
        const row = find.all(item => item.kind !== undefined && item.text === data.row)[0]
        mouseClick(row, row.indent + 4, row.height / 2, Qt.RightButton)
        tryVerify(() => find.named("Copy as JSON").length === 1)
        verify(find.named("Copy value").length === 1)
        find.click(data.item)
        tryVerify(() => find.named("Copy as JSON").length === 0)
        compare(clipboardText(), data.copied)
        compare(viewerMessages.count, 1)
        compare(viewerMessages.signalArguments[0][0], "Value copied")
    }

    // By keyboard: the arrows go over the rows said aloud, each said with its key or item;
    // Ctrl+C copies the current row's value, Shift+F10 or the Menu key opens its copy menu.
    function test_keyboard_moves_reads_and_copies() {
        show('{"title":"Product 3","price":12.50,"tags":["new","sale"]}')
        tryVerify(() => shownRows().length === 10)
        const tree = find.one("Result tree")
        tree.forceActiveFocus()
        const said = [tree.Accessible.description]
        for (let n = 0; n < 6; ++n) {
            keyClick(Qt.Key_Down)
            said.push(tree.Accessible.description)
        }
        compare(said.join("|"),
                "TITLE: Product 3|PRICE: 12.50|TAGS|ITEM 1|ITEM 1: new|ITEM 2|ITEM 2: sale")
        keyClick(Qt.Key_Home)
        compare(tree.Accessible.description, said[0])
        keyClick(Qt.Key_End)
        compare(tree.Accessible.description, said[said.length - 1])

        keyClick(Qt.Key_Home)
        keyClick(Qt.Key_Down)
        viewerMessages.clear()
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(clipboardText(), "12.50")
        compare(viewerMessages.signalArguments[0][0], "Value copied")

        for (const key of [[Qt.Key_F10, Qt.ShiftModifier], [Qt.Key_Menu, Qt.NoModifier]]) {
            tryVerify(() => tree.activeFocus, 1000, "focus before " + key[0])
            keyClick(key[0], key[1])
            tryVerify(() => find.named("Copy as JSON").length === 1)
            find.click("Copy as JSON")
            tryVerify(() => find.named("Copy as JSON").length === 0)
            compare(clipboardText(), "12.50")
        }
    }
}
