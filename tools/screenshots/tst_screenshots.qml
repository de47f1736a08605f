import QtQuick
import QtTest
import Veltrane
import "../../tests/qml"

// The screenshot mode: opens the real window (Main.qml) over the test runner's throw-away
// home and servers, fills it with sample data, and writes one PNG per page and state worth
// showing into `screenshotDir`. The shots run in the order of their numbers; to add one,
// add a test_<n>_<name> function that brings the window into shape and calls shoot(name).
TestCase {
    id: test

    name: "Screenshots"
    when: windowShown
    visible: true

    property var window: null

    Finder {
        id: find
        test: test
        // The window's root item, which holds the popups' overlay too.
        root: test.window ? test.window.contentItem.parent : null
    }

    function shoot(file) {
        wait(700) // let entering animations finish
        const image = grabImage(window.contentItem.parent)
        image.save(screenshotDir + "/" + file + ".png")
    }

    // Scrolls the page's scrolling area to its end, to show what lies below the fold.
    function scrollToEnd() {
        const flickables = find.all(item => item.contentY !== undefined
                                    && item.contentHeight > item.height && item.height > 300)
        for (const flickable of flickables)
            flickable.contentY = flickable.contentHeight - flickable.height
    }

    function scrollToTop() {
        for (const flickable of find.all(item => item.contentY !== undefined))
            flickable.contentY = 0
    }

    function awaited(task) {
        let done = false
        task.then(() => done = true)
        tryVerify(() => done, 10000)
    }

    function initTestCase() {
        awaited(AppState.apiKey.save("sample-api-key"))
        awaited(AppState.savedSchemas.saveSchema("Products", [["name", "string"], ["price", "number"], ["inStock", "boolean"]]))
        awaited(AppState.savedSchemas.saveSchema("Contacts", [["person", "string"], ["email", "string"]]))
        awaited(AppState.templates.saveTemplate("Real Estate", [["address", "string"], ["price", "number"], ["bedrooms", "number"], ["features", "array"]], "Prices in euros."))
        awaited(AppState.templates.saveTemplate("Recipes", [["dish", "string"], ["ingredients", "array"]], ""))
        testServers.setGeminiLatency(1500)

        const component = Qt.createComponent("qrc:/qt/qml/Veltrane/pages/Main.qml")
        verify(component.status === Component.Ready, component.errorString())
        window = component.createObject(null, { "width": 1280, "height": 860 })
        tryVerify(() => find.shows("Events"), 10000)
    }

    function cleanupTestCase() {
        window.destroy()
    }

    function test_1_scrape_input() {
        find.click("Events")
        find.click("Add another URL")
        find.click("Add another URL")
        // Once the new lines have slid into place.
        wait(400)
        find.type("Target URL 1", testServers.pageUrl("rust-meetup"))
        find.type("Target URL 2", testServers.pageUrl("jazz-night"))
        find.type("Target URL 3", testServers.pageUrl("design-week"))
        shoot("scrape-input")
        scrollToEnd()
        shoot("scrape-settings")
        // A listing followed over its pages: the switch and its count under "List of Items".
        find.click("List of Items")
        find.click("Follow next pages")
        wait(200)
        scrollToEnd()
        shoot("scrape-list-settings")
        find.click("Follow next pages")
        find.click("List of Items")
        scrollToTop()
    }

    function test_2_scrape_busy() {
        find.click("START EXTRACTION")
        tryVerify(() => find.all(item => /^[123] of 3 pages done$/.test(item.text)).length > 0, 20000)
        shoot("scrape-busy")
    }

    function test_3_scrape_result() {
        // The result shows while the run goes on; the shot is of the finished one.
        tryVerify(() => find.named("Start New").length === 1, 30000)
        shoot("scrape-result")
        scrollToEnd()
        shoot("scrape-result-usage")
        scrollToTop()
    }

    function test_3b_scrape_table() {
        find.click("Table")
        tryVerify(() => find.named("Result table").length === 1)
        shoot("scrape-table")
        find.click("Tree")
    }

    function test_4_template_picker() {
        find.click("Start New")
        tryVerify(() => find.shows("Browse All"))
        find.click("Browse All")
        tryVerify(() => find.shows("Search templates..."))
        shoot("template-picker")
    }

    function test_5_schema_picker() {
        find.click("Close")
        tryVerify(() => !find.shows("Search templates..."))
        find.click("My Schemas")
        tryVerify(() => find.shows("Search schemas..."))
        shoot("schema-picker")
        find.click("Close")
    }

    // Selects a sidebar entry, again while a closing popup still holds the window.
    function goTo(entry, shown) {
        tryVerify(() => {
            mouseClick(find.named(entry)[0])
            return find.shows(shown)
        })
    }

    function topmost(items) {
        return items.reduce((a, b) => a.mapToItem(null, 0, 0).y <= b.mapToItem(null, 0, 0).y ? a : b)
    }

    // History: one more extraction with a long URL, many fields and instructions, run
    // through a controller of its own, so the list shows wrapping chips and an elided URL.
    function test_6_history() {
        testServers.setGeminiLatency(0)
        const controller = Qt.createQmlObject("import Veltrane; ScrapeController {}", test)
        const fields = ["title", "price", "currency", "address", "city", "bedrooms", "bathrooms",
                        "area", "yearBuilt", "agent", "phone", "features", "description", "floor",
                        "heating", "parking", "petsAllowed", "availableFrom", "deposit"]
        awaited(controller.handleScrape(
                    [testServers.pageUrl("listings/apartments/berlin/mitte/2-rooms-balcony-"
                                         + "renovated-quiet-street-near-park-ref-48213?utm_source=newsletter")],
                    fields.map(name => [name, "string"]), "Prices in euros; skip sponsored listings.",
                    false, 1, false))
        goTo("History", "Extraction History")
        shoot("history")
    }

    function test_7_history_details() {
        find.click(find.all(item => item.Accessible.name.indexOf("listings/apartments") >= 0
                            && item.Accessible.role === Accessible.Button)[0].Accessible.name)
        tryVerify(() => find.shows("Extraction Details"))
        shoot("history-details")
        find.click("Close")
        tryVerify(() => !find.shows("Extraction Details"))
    }

    // A failed entry: its chip in the list, then its details with the reason.
    function test_7b_history_failed() {
        testServers.seedHistory(1)
        awaited(AppState.history.refresh())
        tryVerify(() => find.shows("failed"))
        // A card is read as its URL, date and field count.
        mouseClick(find.all(item => item.visible && item.Accessible
                            && String(item.Accessible.name).startsWith("https://seed.test/item-1, "))[0])
        tryVerify(() => find.shows("Extraction Details"))
        shoot("history-failed")
        find.click("Close")
        tryVerify(() => !find.shows("Extraction Details"))
    }

    function test_8_schemas() {
        awaited(AppState.savedSchemas.saveSchema("Real estate listing — full detail", [
            ["title", "string"], ["price", "number"], ["currency", "string"], ["address", "string"],
            ["bedrooms", "number"], ["bathrooms", "number"], ["area", "number"],
            ["features", "array"], ["agent", "object"], ["available", "boolean"]]))
        goTo("Schemas", "Saved Schemas")
        shoot("schemas")
    }

    function test_8b_schema_edit() {
        topmost(find.labelled("Edit Schema")).clicked()
        tryVerify(() => find.shows("Save Changes"))
        shoot("schema-edit")
        find.click("Close")
        tryVerify(() => !find.shows("Save Changes"))
    }

    function test_9_templates() {
        awaited(AppState.templates.saveTemplate("Product pages with variants", [
            ["name", "string"], ["price", "number"], ["variants", "array"], ["inStock", "boolean"]],
            "Take the price of the selected variant, never the crossed-out list price; when several "
            + "currencies are shown prefer euros, and give sizes exactly as the page writes them."))
        goTo("Templates", "Extraction Templates")
        tryVerify(() => find.shows("PREDEFINED"))
        shoot("templates")
    }

    function test_9b_template_edit() {
        topmost(find.labelled("Edit Template")).clicked()
        tryVerify(() => find.shows("Save Changes"))
        shoot("template-edit")
        find.click("Close")
        tryVerify(() => !find.shows("Save Changes"))
    }

    function test_9c_settings() {
        goTo("Settings", "API Configuration")
        shoot("settings")
    }

    function test_9d_about() {
        find.click("More")
        tryVerify(() => find.named("About Veltrane").length === 1)
        find.click("About Veltrane")
        tryVerify(() => find.shows("Built with"))
        shoot("about")
        find.click("Close")
        tryVerify(() => !find.shows("Built with"))
    }

    // A spreadsheet's list of 80 product pages, imported in one go.
    function test_9e_import_urls() {
        goTo("New Scrape", "New Extraction")
        let csv = "name,url\n"
        for (let n = 1; n <= 80; ++n)
            csv += "Product " + n + ",https://shop.example/products/" + n + "\n"
        const path = testServers.homeFolder() + "/Documents/products.csv"
        verify(testServers.writeFile(path, csv))
        find.click("Import URLs…")
        tryVerify(() => find.named("File name").length === 1)
        find.type("File name", "products.csv")
        shoot("import-urls")
        find.click("Open")
        tryVerify(() => find.named("File name").length === 0)
        shoot("scrape-imported")
    }
}
