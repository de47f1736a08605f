import QtQuick
import QtTest
import Veltrane

// A result as a table: its rows and columns as shown, sorting by a header click, the filter,
// rows copied for a spreadsheet, and the switch between tree and table.
TestCase {
    id: test

    name: "ResultTable"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    Finder {
        id: find
        test: test
    }

    property ResultSection section

    RunResult {
        id: shown
        fields: ["title", "price"]
    }

    Component {
        id: sectionComponent
        ResultSection {
            width: test.width
            view: "table"
            result: shown
        }
    }

    // Receives the clipboard, as a spreadsheet would.
    TextEdit {
        id: pasted
        visible: false
    }

    SignalSpy {
        id: messages
        target: test.section
        signalName: "message"
    }

    function init() {
        section = createTemporaryObject(sectionComponent, test)
        messages.clear()
        // Clicks land where they aim once it has slid in.
        tryCompare(section, "opacity", 1)
    }

    // A page per element of the JSON array `text`, at its URL; a null one failed.
    function show(text, urls) {
        shown.clear()
        const pages = JSON.parse(text)
        for (let i = 0; i < pages.length; ++i)
            shown.addEntry(urls[i], JSON.stringify(pages[i]), pages[i] === null ? "HTTP 404" : "")
    }

    // The shown cells, row by row, each row's cells joined by " | ".
    function shownRows() {
        const rows = []
        for (const cell of find.all(item => item.Accessible.role === Accessible.Cell
                                            && item.row !== undefined)) {
            rows[cell.row] = rows[cell.row] || []
            rows[cell.row][cell.column] = cell.display
        }
        return rows.map(cells => cells.join(" | "))
    }

    function headers() {
        return find.all(item => item.Accessible.role === Accessible.ColumnHeader)
            .sort((a, b) => a.mapToItem(null, 0, 0).x - b.mapToItem(null, 0, 0).x)
            .map(item => item.Accessible.name)
    }

    function cellShowing(text) {
        return find.all(item => item.Accessible.role === Accessible.Cell && item.display === text)[0]
    }

    function test_rows_and_columns_data() {
        return [
            { tag: "batch with a failed page",
              text: '[{"title":"Lamp","price":12},null,{"price":7,"title":"Desk"}]',
              urls: ["https://a.test/", "https://b.test/", "https://c.test/"],
              headers: ["URL", "title", "price", "Error"],
              rows: ["https://a.test/ | Lamp | 12 | ", "https://b.test/ |  |  | HTTP 404",
                     "https://c.test/ | Desk | 7 | "] },
            { tag: "list mode",
              text: '[[{"title":"Lamp","price":12},{"title":"Desk","price":7}],[{"title":"Bed"}]]',
              urls: ["https://a.test/", "https://c.test/"],
              headers: ["URL", "title", "price"],
              rows: ["https://a.test/ | Lamp | 12", "https://a.test/ | Desk | 7",
                     "https://c.test/ | Bed | "] }
        ]
    }

    function test_rows_and_columns(data) {
        show(data.text, data.urls)
        tryVerify(() => shownRows().join("\n") === data.rows.join("\n"), 5000,
                  shownRows().join("\n"))
        compare(headers(), data.headers)
        verify(find.shows(data.rows.length + " rows"))
        // A failed page's reason reads as an error.
        const reason = cellShowing("HTTP 404")
        if (reason)
            verify(reason.failed)
    }

    function test_sorting_and_filter() {
        show('[{"title":"lamp","price":12},{"title":"Desk","price":9.5},{"title":"bed","price":100}]',
             ["https://a.test/", "https://c.test/", "https://d.test/"])
        tryVerify(() => shownRows().length === 3)
        const header = () => find.all(item => item.Accessible.role === Accessible.ColumnHeader
                                              && item.Accessible.name === "price")[0]
        mouseClick(header())
        tryVerify(() => shownRows().map(row => row.split(" | ")[2]).join() === "9.5,12,100")
        mouseClick(header())
        tryVerify(() => shownRows().map(row => row.split(" | ")[2]).join() === "100,12,9.5")
        find.type("Filter rows", "D.TEST")
        tryVerify(() => shownRows().join("\n") === "https://d.test/ | bed | 100", 5000,
                  shownRows().join("\n"))
        verify(find.shows("1 of 3 rows"))
    }

    // A click and a Ctrl-click pick two rows; Ctrl+C puts them on the clipboard as lines of
    // tab-separated cells, in the table's order.
    function test_copy_of_two_rows() {
        show('[{"title":"Lamp","price":12},{"title":"Desk","price":7},{"title":"Bed","price":3}]',
             ["https://a.test/", "https://c.test/", "https://d.test/"])
        tryVerify(() => cellShowing("Bed") !== undefined)
        // Once the table has taken its height.
        waitForRendering(section)
        mouseClick(cellShowing("Bed"))
        mouseClick(cellShowing("Lamp"), 5, 5, Qt.LeftButton, Qt.ControlModifier)
        tryVerify(() => cellShowing("Lamp").selected && cellShowing("Bed").selected)
        verify(!cellShowing("Desk").selected)
        keySequence(StandardKey.Copy)
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "2 rows copied")
        pasted.text = ""
        pasted.paste()
        compare(pasted.text, "https://a.test/\tLamp\t12\nhttps://d.test/\tBed\t3\n")
    }

    // The keyboard alone: arrows move the current row and select it, Shift extends, Ctrl+A
    // selects all, Ctrl+C and the Menu key's "Copy with Headers" copy; the table says the row
    // under the keyboard with its columns' names; a header sorts with Space.
    function test_rows_by_keyboard_alone() {
        show('[{"title":"Lamp","price":12},{"title":"Desk","price":7},{"title":"Bed","price":3}]',
             ["https://a.test/", "https://c.test/", "https://d.test/"])
        tryVerify(() => cellShowing("Bed") !== undefined)
        waitForRendering(section)
        const table = find.all(item => item.Accessible.role === Accessible.Table)[0]
        table.forceActiveFocus()
        keyClick(Qt.Key_Down)
        tryVerify(() => cellShowing("Lamp").selected)
        keyClick(Qt.Key_Down, Qt.ShiftModifier)
        tryVerify(() => cellShowing("Desk").selected)
        verify(cellShowing("Lamp").selected && !cellShowing("Bed").selected)
        verify(cellShowing("https://c.test/").current)
        compare(table.Accessible.description,
                "Row 2 of 3, selected: URL: https://c.test/, title: Desk, price: 7")
        compare(cellShowing("Desk").Accessible.name, "title: Desk")
        keySequence(StandardKey.Copy)
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "2 rows copied")

        keySequence(StandardKey.SelectAll)
        tryVerify(() => cellShowing("Bed").selected)
        keyClick(Qt.Key_Menu)
        tryVerify(() => find.named("Copy with Headers").length === 1)
        find.click("Copy with Headers")
        tryCompare(messages, "count", 2)
        pasted.text = ""
        pasted.paste()
        compare(pasted.text, "URL\ttitle\tprice\nhttps://a.test/\tLamp\t12\n"
                             + "https://c.test/\tDesk\t7\nhttps://d.test/\tBed\t3\n")

        const price = find.all(item => item.Accessible.role === Accessible.ColumnHeader
                                       && item.Accessible.name === "price")[0]
        price.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryVerify(() => shownRows().map(row => row.split(" | ")[2]).join() === "3,7,12")
        // The header is said with its sort (found again: a sort may rebuild the headers).
        tryVerify(() => find.all(item => item.Accessible.role === Accessible.ColumnHeader
                                         && item.Accessible.name === "price")[0]
                            .Accessible.description === "sorted ascending")
    }

    Component {
        id: failedBox
        FailedPagesBox {
            width: 600
        }
    }

    // The failures' heading counts them against the pages of the run.
    function test_failure_heading_counts_the_pages() {
        const one = [{ "url": "https://b.test/", "reason": "HTTP 404" }]
        const box = createTemporaryObject(failedBox, test, { "failures": one, "pages": 3 })
        tryVerify(() => find.shows("1 of 3 pages failed"))
        box.pages = 1
        tryVerify(() => find.shows("Extraction failed"))
    }

    function test_switch_between_tree_and_table() {
        show('[{"title":"Lamp","price":12},{"title":"Desk","price":7}]',
             ["https://a.test/", "https://c.test/"])
        tryVerify(() => cellShowing("Lamp") !== undefined)
        verify(find.one("Table").checked)
        find.click("Tree")
        tryVerify(() => find.shows("ITEM 1"))
        compare(find.all(item => item.Accessible.role === Accessible.Cell).length, 0)
        compare(section.view, "tree")
        find.click("Table")
        tryVerify(() => cellShowing("Desk") !== undefined)
        verify(!find.shows("ITEM 1"))
    }

    // In the table, a CSV export writes the rows in the table's order.
    function test_export_writes_the_rows_shown() {
        show('[{"title":"Lamp","price":12},null,{"title":"Desk","price":7}]',
             ["https://a.test/", "https://b.test/", "https://c.test/"])
        tryVerify(() => cellShowing("Desk") !== undefined)
        mouseClick(find.all(item => item.Accessible.role === Accessible.ColumnHeader
                                    && item.Accessible.name === "price")[0])
        tryVerify(() => shownRows()[0].startsWith("https://c.test/"))
        const path = testServers.homeFolder() + "/table-export.csv"
        find.click("Export…")
        tryVerify(() => find.named("File name").length === 1)
        find.type("File name", path)
        find.click("Save")
        tryCompare(messages, "count", 1)
        compare(testServers.readFile(path),
                "url,title,price,error\r\nhttps://c.test/,Desk,7,\r\nhttps://a.test/,Lamp,12,\r\n"
                + "https://b.test/,,,HTTP 404\r\n")
    }
}
