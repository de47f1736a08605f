import QtQuick
import QtTest
import Veltrane

// The scrape page as a user drives it: URL lines, the schema built from the rows, templates
// and saved schemas loaded into it, and a run through its three modes.
TestCase {
    id: test

    name: "ScrapePage"
    when: windowShown
    visible: true
    width: 1100
    height: 2400

    Finder {
        id: find
        test: test
    }

    property ScrapePage page

    Component {
        id: pageComponent
        ScrapePage {
            anchors.fill: parent
        }
    }

    // Puts text on the clipboard, as another program's copy would.
    TextEdit {
        id: clipboardSource
        visible: false
    }

    function copyText(text) {
        clipboardSource.text = text
        clipboardSource.selectAll()
        clipboardSource.copy()
    }

    // The URL lines built, top to bottom (the list builds them in the order they come into
    // view, not in its own).
    function urlLines() {
        return find.all(item => item.placeholderText !== undefined && item.readOnly !== undefined
                                && String(item.placeholderText).startsWith("https://example.com/item"))
            .sort((a, b) => a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
            .map(field => field.text)
    }

    SignalSpy {
        id: offers
        target: test.page
        signalName: "offer"
    }

    SignalSpy {
        id: messages
        target: test.page
        signalName: "message"
    }

    SignalSpy {
        id: openSettings
        target: test.page
        signalName: "openSettings"
    }

    function awaited(task) {
        let done = false
        task.then(() => done = true)
        tryVerify(() => done, 10000)
    }

    function messageTexts() {
        const texts = []
        for (let i = 0; i < messages.count; ++i)
            texts.push(messages.signalArguments[i][0])
        return texts
    }

    function initTestCase() {
        let saved = false
        AppState.apiKey.save("test-api-key").then(() => saved = true)
        tryVerify(() => saved, 10000)
    }

    // A test that takes the key away gives it back, also when it fails.
    function cleanup() {
        if (AppState.apiKey.key !== "test-api-key")
            awaited(AppState.apiKey.save("test-api-key"))
    }

    // A fresh page for every test, once the template list has loaded.
    function init() {
        page = createTemporaryObject(pageComponent, test)
        messages.clear()
        tryVerify(() => find.shows("Events"), 10000)
    }

    function fieldNames() {
        return find.named("Field Name").map(field => field.text)
    }

    function fieldTypes() {
        return find.named("Field Type").map(box => box.displayText)
    }

    // Replaces the schema rows by typed ones: [[name, type], ...]
    function typeRows(rows) {
        while (find.named("Remove Field").length > 0)
            mouseClick(find.named("Remove Field")[0])
        for (let i = 0; i < rows.length; ++i) {
            find.click("Add Field")
            tryVerify(() => find.named("Field Name").length === i + 1)
            find.type("Field Name", rows[i][0], i)
            const box = find.named("Field Type")[i]
            box.forceActiveFocus()
            for (let step = 0; step < page.typeNames.indexOf(rows[i][1]); ++step)
                keyClick(Qt.Key_Down)
            compare(box.displayText, rows[i][1])
        }
    }

    function test_starts_with_one_url_and_two_rows() {
        compare(find.named("Target URL 1").length, 1)
        compare(find.named("Remove URL").length, 0)
        compare(fieldNames(), ["title", "description"])
        compare(fieldTypes(), ["string", "string"])
        compare(find.one("Add context, filter rules, or formatting preferences...").text, "")
        verify(!find.one("JavaScript Rendering").checked)
        verify(!find.one("Lean Page Text").checked)
        verify(!find.one("List of Items").checked)
        verify(find.shows("Send only the page's content: fewer tokens"))
        compare(find.one("Concurrency").value, 2)
        verify(find.shows("START EXTRACTION"))
    }

    function test_url_lines_get_remove_buttons_from_two_on() {
        find.click("Add another URL")
        tryVerify(() => find.named("Remove URL").length === 2)
        verify(find.named("Target URL 2").length === 1)
        mouseClick(find.named("Remove URL")[1])
        tryVerify(() => find.named("Remove URL").length === 0)
        compare(find.named("Target URL 2").length, 0)
    }

    // Several lines pasted into a line: its first stays, the rest become lines of their own
    // below it, trimmed, blank ones dropped, duplicates kept; the lines after it move down.
    function test_pasting_lines_splits_them() {
        find.click("Add another URL")
        tryVerify(() => find.named("Target URL 2").length === 1)
        find.type("Target URL 2", "https://shop.test/last")
        copyText("https://shop.test/a\r\n  https://shop.test/b  \n\n   \nhttps://shop.test/a\n")
        mouseClick(find.one("Target URL 1"))
        keySequence(StandardKey.Paste)
        const expected = ["https://shop.test/a", "https://shop.test/b", "https://shop.test/a",
                          "https://shop.test/last"]
        tryVerify(() => urlLines().join() === expected.join(), 5000, urlLines().join())
        compare(find.one("Target URL 1").text, "https://shop.test/a")
        verify(find.shows("4 URLs"))
        // Each line shows below the one before, and the buttons below the last, once the new
        // lines have slid into place.
        const tops = () => {
            const ys = [1, 2, 3, 4].map(
                n => find.one("Target URL " + n).mapToItem(null, 0, 0).y)
            ys.push(find.one("Add another URL").mapToItem(null, 0, 0).y)
            return ys
        }
        tryVerify(() => tops().every((y, i) => i === 0 || y >= tops()[i - 1] + 30), 5000,
                  "lines at " + tops().join())
    }

    function test_import_adds_urls_after_the_filled_lines_data() {
        const eighty = []
        for (let n = 1; n <= 80; ++n)
            eighty.push("https://shop.test/p" + n)
        return [
            { tag: "text list", file: "list.txt",
              text: "# spring sale\nhttps://shop.test/a\n\n  https://shop.test/b  \n#x\nhttps://shop.test/a\n",
              urls: ["https://shop.test/a", "https://shop.test/b", "https://shop.test/a"],
              message: "3 URLs added" },
            { tag: "table with a url column", file: "products.csv",
              text: "name,Product URL,URL\n\"Lamp, brass\",x,https://shop.test/lamp\nDesk,y,https://shop.test/desk\n",
              urls: ["https://shop.test/lamp", "https://shop.test/desk"],
              message: "2 URLs added" },
            { tag: "eighty rows, no header", file: "eighty.csv",
              text: eighty.map(url => url + ",in stock").join("\r\n"),
              urls: eighty, message: "80 URLs added" }
        ]
    }

    function test_import_adds_urls_after_the_filled_lines(data) {
        const path = testServers.homeFolder() + "/lists/" + data.file
        verify(testServers.writeFile(path, data.text))
        find.type("Target URL 1", "https://shop.test/kept")
        find.click("Add another URL")
        tryVerify(() => find.named("Target URL 2").length === 1)
        find.click("Import URLs…")
        tryVerify(() => find.named("File name").length === 1)
        find.type("File name", path)
        find.click("Open")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], data.message)
        const expected = ["https://shop.test/kept"].concat(data.urls)
        // The lines beyond the view are built as they scroll in: the page's list holds them all.
        tryVerify(() => page.urlTexts().join() === expected.join(), 5000, page.urlTexts().join())
        verify(find.shows(expected.length + " URLs"))
        // Many lines scroll within the section instead of pushing the page down.
        const top = find.one("Target URL 1").mapToItem(null, 0, 0).y
        const below = find.one("Add another URL").mapToItem(null, 0, 0).y
        verify(below - top < 480, "the URL lines take " + (below - top) + " px")
        // Once the dialog has gone with its shade.
        tryVerify(() => find.named("File name").length === 0)
        offers.clear()
        find.click("Clear all")
        tryVerify(() => page.urlTexts().join() === "", 5000, page.urlTexts().join())
        compare(urlLines().length, 1)
        verify(!find.shows("1 URL"))
        // "Undo" beside the message brings the lines back.
        compare(offers.count, 1)
        compare(offers.signalArguments[0][0], expected.length === 1 ? "1 URL cleared"
                                                                    : expected.length + " URLs cleared")
        compare(offers.signalArguments[0][1], "Undo")
        offers.signalArguments[0][2]()
        tryVerify(() => page.urlTexts().join() === expected.join())
    }

    // Ten thousand lines show their count at once; the line in view is one of them.
    function test_import_of_ten_thousand_urls() {
        const lines = []
        for (let n = 1; n <= 10000; ++n)
            lines.push("https://shop.test/p" + n)
        const path = testServers.homeFolder() + "/lists/many.txt"
        verify(testServers.writeFile(path, lines.join("\n")))
        find.click("Import URLs…")
        tryVerify(() => find.named("File name").length === 1)
        find.type("File name", path)
        find.click("Open")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "10,000 URLs added")
        verify(find.shows("10,000 URLs"))
        compare(page.urlTexts().length, 10000)
        tryVerify(() => find.one("Target URL 1").text === "https://shop.test/p1")
        verify(find.named("Target URL 10000").length === 0)
        tryVerify(() => find.named("File name").length === 0)
        find.click("Clear all")
        tryVerify(() => page.urlTexts().join() === "")
    }

    function test_import_of_a_file_without_urls_says_so() {
        const path = testServers.homeFolder() + "/lists/empty.csv"
        verify(testServers.writeFile(path, "url\n\n"))
        find.click("Import URLs…")
        tryVerify(() => find.named("File name").length === 1)
        find.type("File name", path)
        find.click("Open")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "No URLs in empty.csv")
        compare(urlLines(), [""])
    }

    function test_schema_from_rows_data() {
        return [
            { tag: "blank and spaced names",
              rows: [["name", "string"], ["   ", "number"], [" price ", "number"]],
              names: ["name", "price"], types: ["string", "number"] },
            { tag: "duplicate keeps the last type",
              rows: [["a", "string"], ["a", "array"]], names: ["a"], types: ["array"] },
            { tag: "duplicate keeps the first place",
              rows: [["a", "string"], ["b", "number"], ["a", "boolean"]],
              names: ["a", "b"], types: ["boolean", "number"] }
        ]
    }

    // Saved through "Save Schema", so what the store holds is what the page built.
    function test_schema_from_rows(data) {
        typeRows(data.rows)
        find.click("Save Schema")
        tryVerify(() => find.named("e.g. Products").length === 1)
        find.type("e.g. Products", " Rows " + data.tag + " ")
        find.click("Save")
        const name = "Rows " + data.tag
        tryVerify(() => AppState.savedSchemas.count > 0 && AppState.savedSchemas.get(0).name === name)
        compare(AppState.savedSchemas.get(0).fieldNames, data.names)
        compare(AppState.savedSchemas.get(0).fieldTypes, data.types)
    }

    function test_removing_every_row_empties_the_schema() {
        typeRows([])
        find.type("Target URL 1", testServers.pageUrl("lamp"))
        find.click("START EXTRACTION")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "Schema cannot be empty")
    }

    function test_template_chip_loads_the_template() {
        find.type("Target URL 1", "https://shop.test/kept")
        find.click("Events")
        tryVerify(() => fieldNames().length === 8)
        compare(fieldNames()[0], "title")
        compare(fieldNames()[7], "organizer")
        verify(find.one("Add context, filter rules, or formatting preferences...").text
               .startsWith("Extract event details"))
        verify(find.one("Events").Accessible.checked)
        verify(!find.one("News Articles").Accessible.checked)
        compare(find.one("Target URL 1").text, "https://shop.test/kept")
    }

    // A saved schema replaces the rows and, with them, the template: its chip is no longer
    // selected and the instructions it brought go too; instructions the user typed stay.
    function test_my_schemas_loads_a_saved_schema_data() {
        return [
            { tag: "after a template", template: "Events", typed: null, instructions: "" },
            { tag: "after a template, instructions changed", template: "Events",
              typed: "Only events in May", instructions: "Only events in May" },
            { tag: "instructions typed, no template", template: "", typed: "Prices in EUR",
              instructions: "Prices in EUR" }
        ]
    }

    function test_my_schemas_loads_a_saved_schema(data) {
        const instructions = find.one("Add context, filter rules, or formatting preferences...")
        if (data.template !== "")
            find.click(data.template)
        if (data.typed !== null) {
            // Typed over what was there (a long text scrolls, so no click into it).
            instructions.forceActiveFocus()
            instructions.selectAll()
            keySequence(StandardKey.Delete)
            for (const ch of data.typed)
                keyClick(ch)
            compare(instructions.text, data.typed)
        }
        const name = "Products " + data.tag
        awaited(AppState.savedSchemas.saveSchema(name, [["sku", "string"], ["price", "number"]]))
        find.click("My Schemas")
        tryVerify(() => find.named(name).length === 1)
        find.click(name)
        tryVerify(() => fieldNames().join() === "sku,price")
        compare(fieldTypes(), ["string", "number"])
        verify(!find.one("Events").Accessible.checked)
        compare(instructions.text, data.instructions)
    }

    // The chip stays selected only while the rows are the template's.
    function test_template_chip_follows_the_rows_data() {
        return [
            { tag: "untouched", edit: () => {}, selected: true },
            { tag: "blank row added", edit: () => find.click("Add Field"), selected: true },
            { tag: "field renamed", edit: () => find.type("Field Name", "headline", 0),
              selected: false },
            { tag: "field removed", edit: () => mouseClick(find.named("Remove Field")[7]),
              selected: false },
            { tag: "type changed", edit: () => {
                find.named("Field Type")[0].forceActiveFocus()
                keyClick(Qt.Key_Down)
            }, selected: false }
        ]
    }

    function test_template_chip_follows_the_rows(data) {
        find.click("Events")
        tryVerify(() => fieldNames().length === 8)
        verify(find.one("Events").Accessible.checked)
        data.edit()
        tryCompare(find.one("Events").Accessible, "checked", data.selected)
        // Once cleared it stays cleared, whatever the rows do next.
        if (!data.selected) {
            find.click("Events")
            verify(find.one("Events").Accessible.checked)
        }
    }

    // One press of "Add another URL" too many: the blank line is no page and fails nothing.
    function test_blank_url_lines_are_skipped() {
        typeRows([["title", "string"]])
        find.type("Target URL 1", testServers.pageUrl("first"))
        find.click("Add another URL")
        tryVerify(() => find.named("Target URL 2").length === 1)
        find.click("START EXTRACTION")
        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)
        compare(messageTexts(), [])
        verify(find.shows("TITLE"))
        verify(!find.shows("ITEM 1"))
        verify(find.all(item => String(item.text).startsWith("1 page, 1 with data, ")).length === 1)
    }

    // Each item of a run over several pages names its page, from the run's own URLs.
    function test_items_show_their_urls() {
        typeRows([["title", "string"]])
        const urls = [testServers.pageUrl("north"), testServers.pageUrl("south")]
        find.type("Target URL 1", urls[0])
        find.click("Add another URL")
        find.click("Add another URL")
        tryVerify(() => find.named("Target URL 3").length === 1)
        find.type("Target URL 3", urls[1])
        find.click("START EXTRACTION")
        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)
        const headings = find.all(item => item.kind === "heading" && item.detail !== undefined)
            .sort((a, b) => a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
        compare(headings.map(row => row.text + " " + row.detail),
                ["ITEM 1 " + urls[0], "ITEM 2 " + urls[1]])
        for (const url of urls)
            verify(find.all(item => item.text === url && item.parent.kind === "heading").length === 1,
                   url + " beside its item")
    }

    // Without a key the page says so before START fails, and both say where to set one.
    function test_missing_key_is_announced_with_the_way_to_settings() {
        const notice = "No API key yet: extracting needs your Gemini API key."
        verify(!find.shows(notice))
        awaited(AppState.apiKey.save(""))
        tryVerify(() => find.shows(notice))
        find.click("Open Settings")
        compare(openSettings.count, 1)

        typeRows([["title", "string"]])
        find.type("Target URL 1", testServers.pageUrl("keyless"))
        find.click("START EXTRACTION")
        tryCompare(messages, "count", 1, 10000)
        compare(messages.signalArguments[0][0],
                "Error: Exception: API Key is missing. Enter your Gemini API key under Settings.")
        tryVerify(() => find.shows("START EXTRACTION"))
        verify(find.shows(notice))

        awaited(AppState.apiKey.save("test-api-key"))
        tryVerify(() => !find.shows(notice))
    }

    // Saving needs a name: Save stays disabled and Enter does nothing while the name is blank;
    // a save says so.
    function test_name_dialog_needs_a_name_data() {
        return [
            { tag: "schema", button: "Save Schema", hint: "e.g. Products", saved: "Schema saved",
              count: () => AppState.savedSchemas.count },
            { tag: "template", button: "Save as Template", hint: "e.g. Real Estate",
              saved: "Template saved", count: () => AppState.templates.count }
        ]
    }

    function test_name_dialog_needs_a_name(data) {
        const before = data.count()
        find.click(data.button)
        tryVerify(() => find.named(data.hint).length === 1)
        const save = find.one("Save")
        verify(!save.enabled)
        // Both buttons on one line.
        const middle = button => button.mapToItem(null, 0, button.height / 2).y
        compare(middle(find.one("Cancel")), middle(save))
        find.type(data.hint, "   ")
        verify(!save.enabled)
        keyClick(Qt.Key_Return)
        verify(find.named(data.hint).length === 1, "the dialog stays open")
        find.type(data.hint, " Named " + data.tag)
        verify(save.enabled)
        keyClick(Qt.Key_Return)
        tryVerify(() => find.named(data.hint).length === 0)
        tryVerify(() => data.count() === before + 1)
        tryVerify(() => messageTexts().includes(data.saved))
    }

    // A page that gave no data is named with its reason, and can be asked again alone.
    function test_a_failed_page_says_why_and_can_be_retried() {
        typeRows([["title", "string"]])
        const url = testServers.pageUrl("refused")
        find.type("Target URL 1", url)
        testServers.refuseNextModelCall("Request contains an invalid argument.")
        find.click("START EXTRACTION")
        tryVerify(() => find.shows("Extraction failed"), 20000)
        verify(find.all(item => item.text === url && item.visible).length >= 1)
        // In the list of failed pages, and under its line among the URLs.
        verify(find.all(item => item.visible
                        && String(item.text).includes("Request contains an invalid argument.")).length === 2,
               "the reason under its URL")
        compare(find.one("Target URL 1").Accessible.description,
                "Gemini API error: Request contains an invalid argument.")
        find.click("Retry failed pages")
        tryVerify(() => !find.shows("Extraction failed") && find.shows("TITLE"), 20000)
        compare(testServers.pageRequests("/refused"), 2)
    }

    function test_a_run_goes_busy_then_shows_the_result() {
        typeRows([["title", "string"]])
        find.type("Target URL 1", testServers.pageUrl("lamp"))
        find.click("START EXTRACTION")
        tryVerify(() => find.shows("Extracting data with AI..."), 5000)
        verify(find.one("Target URL 1").readOnly)
        compare(find.named("Add another URL").length, 0)

        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)
        verify(find.shows("TITLE"))
        const usage = find.all(item => String(item.text).startsWith("1 page, 1 with data, "))
        verify(usage.length === 1, "the token usage line")
        verify(/ \d+ prompt tokens, \d+ response tokens$/.test(usage[0].text), usage[0].text)
        verify(testServers.lastPrompt().includes("<!-- notes -->"))
        verify(!find.shows("START EXTRACTION"))
        verify(!find.shows("Schema Definition"))
        verify(find.one("Target URL 1").readOnly)

        find.click("Start New")
        tryVerify(() => find.shows("START EXTRACTION"))
        verify(!find.shows("Extraction Result"))
        compare(find.one("Target URL 1").text, testServers.pageUrl("lamp"))
        verify(!find.one("Target URL 1").readOnly)
        compare(fieldNames(), ["title"])
    }

    function test_lean_page_text_reaches_the_run_and_stays() {
        typeRows([["title", "string"]])
        find.type("Target URL 1", testServers.pageUrl("desk"))
        find.click("Lean Page Text")
        find.click("START EXTRACTION")
        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)
        const prompt = testServers.lastPrompt()
        verify(prompt.includes("DESK") && !prompt.includes("<!-- notes -->"), prompt)
        find.click("Start New")
        tryVerify(() => find.shows("START EXTRACTION"))
        verify(find.one("Lean Page Text").checked)
    }

    function test_list_of_items_gives_a_record_per_card() {
        verify(!find.one("List of Items").checked)
        verify(find.shows("Each page holds many records: extract them all"))
        typeRows([["name", "string"], ["price", "number"]])
        const url = testServers.listingUrl(25)
        find.type("Target URL 1", url)
        find.click("List of Items")
        find.click("START EXTRACTION")
        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)

        const items = JSON.parse(page.result.jsonText())
        compare(items.length, 25)
        compare(items[0], { "name": "Product 1", "price": 10.5 })
        compare(items[24], { "name": "Product 25", "price": 34.5 })
        verify(find.shows("ITEM 1") && find.shows("Product 1"))
        tryVerify(() => AppState.history.count > 0 && AppState.history.get(0).url === url)
        compare(JSON.parse(AppState.history.get(0).resultData), items)

        find.click("Start New")
        tryVerify(() => find.shows("START EXTRACTION"))
        verify(find.one("List of Items").checked)
    }

    // "Follow next pages" shows with "List of Items" and reads the listing's next pages; the
    // history entry keeps how many and says how it was read.
    function test_follow_next_pages_reads_the_whole_listing() {
        compare(find.named("Follow next pages").length, 0)
        typeRows([["name", "string"], ["price", "number"]])
        const url = testServers.pagedListingUrl(3)
        find.type("Target URL 1", url)
        find.click("List of Items")
        tryVerify(() => find.named("Follow next pages").length === 1)
        compare(find.named("Next pages to follow").length, 0)
        find.click("Follow next pages")
        tryVerify(() => find.named("Next pages to follow").length === 1)
        compare(find.one("Next pages to follow").value, 10)
        find.click("START EXTRACTION")
        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)

        const items = JSON.parse(page.result.jsonText())
        compare(items.length, 9)
        compare(items[8], { "name": "Product 9", "price": 18.5 })
        verify(find.all(item => String(item.text).startsWith(
                            "1 page, 1 with data, 3 listing pages read, 3 model requests, ")).length === 1)
        tryVerify(() => AppState.history.count > 0 && AppState.history.get(0).url === url)
        const entry = AppState.history.get(0)
        compare(entry.followNext, 10)
        compare(entry.listingText, "3 listing pages read, 3 model requests")
        compare(entry.listingPages.length, 3)
        compare(entry.listingPages[2].url, url + "?page=3")

        find.click("Start New")
        tryVerify(() => find.shows("START EXTRACTION"))
        verify(find.one("Follow next pages").checked)
    }

    // The switch goes into what the page saves and comes back with what it loads.
    function test_list_of_items_is_saved_and_loaded() {
        find.click("List of Items")
        find.click("Save Schema")
        tryVerify(() => find.named("e.g. Products").length === 1)
        find.type("e.g. Products", "Card rows")
        find.click("Save")
        tryVerify(() => AppState.savedSchemas.count > 0
                  && AppState.savedSchemas.get(0).name === "Card rows")
        verify(AppState.savedSchemas.get(0).listMode)

        tryVerify(() => find.named("e.g. Products").length === 0)
        find.click("Events")
        tryVerify(() => fieldNames().length === 8)
        verify(!find.one("List of Items").checked)
        find.click("My Schemas")
        tryVerify(() => find.named("Card rows").length === 1)
        find.click("Card rows")
        tryVerify(() => find.one("List of Items").checked)
    }

    function test_stop_returns_to_the_input() {
        testServers.setGeminiLatency(5000)
        find.type("Target URL 1", testServers.pageUrl("slow"))
        find.click("START EXTRACTION")
        tryVerify(() => find.shows("Extracting data with AI..."), 5000)
        find.click("Stop")
        tryVerify(() => find.shows("START EXTRACTION"), 10000)
        testServers.setGeminiLatency(300)
        verify(!find.shows("Extraction Result"))
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "Extraction stopped")
    }

    function test_empty_url_is_refused_before_the_schema() {
        typeRows([])
        find.type("Target URL 1", "   ")
        find.click("START EXTRACTION")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "Please enter at least one URL")
        verify(!find.shows("Extracting data with AI..."))
    }
}
