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
        find.type("https://example.com/item1", testServers.pageUrl("rust-meetup"))
        find.type("https://example.com/item2", testServers.pageUrl("jazz-night"))
        find.type("https://example.com/item3", testServers.pageUrl("design-week"))
        shoot("scrape-input")
    }

    function test_2_scrape_busy() {
        find.click("START EXTRACTION")
        tryVerify(() => find.all(item => /^[123] of 3 pages done$/.test(item.text)).length > 0, 20000)
        shoot("scrape-busy")
    }

    function test_3_scrape_result() {
        tryVerify(() => find.shows("Extraction Result"), 30000)
        shoot("scrape-result")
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
}
