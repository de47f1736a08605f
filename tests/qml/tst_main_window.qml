import QtQuick
import QtTest
import Veltrane

// The shell: sidebar, pages kept alive across switches, the one message queue.
TestCase {
    id: test

    name: "MainWindow"
    when: windowShown
    visible: true
    width: 1280
    height: 900

    Finder {
        id: find
        test: test
    }

    MainScaffold {
        id: scaffold
        anchors.fill: parent
    }

    // Messages of an earlier test must not hold up this one's.
    function init() {
        scaffold.messageBar.duration = 150
        tryVerify(() => !scaffold.messageBar.visible && scaffold.messageBar._queue.length === 0,
                  10000)
    }

    function test_starts_on_the_scrape_page() {
        verify(find.shows("New Extraction"))
        verify(find.one("New Scrape").Accessible.selected)
        verify(!find.one("History").Accessible.selected)
    }

    function test_pages_keep_their_inputs_across_switches() {
        find.type("Target URL 1", "https://shop.test/lamp")
        find.click("History")
        tryVerify(() => find.shows("Extraction History"))
        verify(!find.shows("New Extraction"))
        verify(find.one("History").Accessible.selected)

        find.click("History") // the selected row again: nothing changes
        verify(find.shows("Extraction History"))

        find.click("New Scrape")
        tryVerify(() => find.shows("New Extraction"))
        compare(find.one("Target URL 1").text, "https://shop.test/lamp")
    }

    function test_messages_queue_one_after_another() {
        scaffold.messageBar.duration = 150
        scaffold.showMessage("First message")
        scaffold.showMessage("Second message")
        tryVerify(() => find.shows("First message"))
        verify(!find.shows("Second message"))
        tryVerify(() => find.shows("Second message"))
        verify(!find.shows("First message"))
        tryVerify(() => !find.shows("Second message"))
    }

    Component {
        id: mainWindow
        Main {}
    }

    Finder {
        id: inMain
        test: test
    }

    // Closing the window during a run asks first; stopping keeps the finished pages, and the
    // window closes once the run has ended.
    function test_closing_during_a_run_asks_before_stopping_it() {
        let saved = false
        AppState.apiKey.save("test-api-key").then(() => saved = true)
        tryVerify(() => saved, 10000)
        const window = createTemporaryObject(mainWindow, test)
        // The window's root item: the dialog lives in its overlay, beside the content.
        inMain.root = window.contentItem.parent
        testServers.setGeminiLatency(4000)
        const url = inMain.one("Target URL 1")
        url.text = testServers.pageUrl("closing")
        url.textEdited()
        // Pressed through their signal: the test's own events go to the test's window.
        inMain.one("START EXTRACTION").clicked()
        tryVerify(() => AppState.scrapingLoading.loading, 5000)

        const question = "A run is in progress. Stop it and keep the finished pages?"
        window.close()
        tryVerify(() => inMain.shows(question))
        inMain.one("Cancel").clicked()
        tryVerify(() => !inMain.shows(question))
        verify(window.visible)
        verify(AppState.scrapingLoading.loading)

        window.close()
        tryVerify(() => inMain.shows(question))
        inMain.one("Stop and close").clicked()
        tryVerify(() => !AppState.scrapingLoading.loading, 10000)
        tryVerify(() => !window.visible)
        testServers.setGeminiLatency(300)
    }

    function awaited(task) {
        let done = false
        task.then(() => done = true)
        tryVerify(() => done, 10000)
    }

    function scrapePage() {
        find.click("New Scrape")
        tryVerify(() => find.all(item => item.objectName === "scrapePage").length === 1)
        return find.all(item => item.objectName === "scrapePage")[0]
    }

    function rect(item) {
        const topLeft = item.mapToItem(null, 0, 0)
        return { left: topLeft.x, top: topLeft.y, right: topLeft.x + item.width,
                 bottom: topLeft.y + item.height }
    }

    // Messages show in a strip below the page, clear of the sidebar, covering neither START
    // nor anything on the page, and above an open dialog or sheet.
    function test_messages_show_above_everything_within_the_page_column() {
        scrapePage()
        scaffold.messageBar.duration = 60000
        scaffold.showMessage("Result copied")
        tryVerify(() => find.shows("Result copied"))
        const label = rect(find.texts("Result copied")[0])
        const sidebarRow = rect(find.one("New Scrape"))
        const start = rect(find.one("START EXTRACTION"))
        verify(label.left > sidebarRow.right, "clear of the sidebar")
        tryVerify(() => rect(find.texts("Result copied")[0]).top > rect(find.one("START EXTRACTION")).bottom,
                  5000, "below the bottom bar")

        scaffold.aboutDialog.open()
        tryVerify(() => find.shows("About Veltrane"))
        const overlay = scaffold.messageBar.parent
        // Drawn last: every other overlay item under the message (the dialog's shade) has a
        // lower z.
        const underMessage = () => {
            const middle = find.texts("Result copied")[0].mapToItem(overlay, 10, 5)
            return Array.from(overlay.children).filter(item => item !== scaffold.messageBar
                && item.visible && item.contains(overlay.mapToItem(item, middle.x, middle.y)))
        }
        tryVerify(() => underMessage().length > 0, 5000, "the dialog's shade lies under the message")
        const under = underMessage()
        for (const item of under)
            verify(item.z < scaffold.messageBar.z, String(item) + " is drawn over the message")
        scaffold.aboutDialog.close()
        tryVerify(() => !find.shows("About Veltrane"))
        scaffold.messageBar.duration = 150
        tryVerify(() => !find.shows("Result copied"), 5000)
    }

    // The user panel's menu: Settings, and About with the version and the licences.
    function test_more_menu_opens_settings_and_about() {
        find.click("More")
        tryVerify(() => find.named("About Veltrane").length === 1)
        find.click("About Veltrane")
        tryVerify(() => find.shows("Built with"))
        verify(find.all(item => /^Version \d+\.\d+\.\d+$/.test(item.text)).length === 1,
               "the version")
        for (const line of ["Qt 6 — GNU LGPL v3", "QCoro — MIT License",
                            "QtKeychain — BSD 2-Clause License", "nlohmann/json — MIT License",
                            "Chromium — BSD 3-Clause License"])
            verify(find.shows(line), line)
        find.click("Close")
        tryVerify(() => !find.shows("Built with"))

        find.click("More")
        tryVerify(() => find.named("About Veltrane").length === 1)
        mouseClick(find.named("Settings").find(item => item.menu !== undefined))
        tryCompare(scaffold, "currentIndex", 4)
        verify(find.shows("API Configuration"))
        find.click("New Scrape")
    }

    // "PREDEFINED" on the Templates page and "SYSTEM" in the picker: two words, one style.
    function test_badges_share_one_style() {
        find.click("Templates")
        tryVerify(() => find.shows("PREDEFINED"))
        const predefined = find.texts("PREDEFINED")[0]
        const look = text => [text.font.pixelSize, text.font.bold, String(text.color),
                              text.parent.height, text.parent.radius, String(text.parent.color)]
        const expected = look(predefined)
        scrapePage()
        find.click("Browse All")
        tryVerify(() => find.shows("SYSTEM"))
        compare(look(find.texts("SYSTEM")[0]), expected)
        find.click("Close")
        tryVerify(() => !find.shows("SYSTEM"))
    }

    // Ending a run on another page is announced; on the scrape page the result says it.
    function test_a_run_that_ends_on_another_page_says_so_data() {
        return [ { tag: "away", away: true }, { tag: "on the page", away: false } ]
    }

    function test_a_run_that_ends_on_another_page_says_so(data) {
        awaited(AppState.apiKey.save("test-api-key"))
        const page = scrapePage()
        const said = []
        const collect = text => said.push(text)
        page.message.connect(collect)
        testServers.setGeminiLatency(1500)
        find.type("Target URL 1", testServers.pageUrl("away"))
        find.click("START EXTRACTION")
        tryVerify(() => AppState.scrapingLoading.loading, 5000)
        if (data.away)
            find.click("History")
        tryVerify(() => page.hasResult, 20000)
        testServers.setGeminiLatency(300)
        page.message.disconnect(collect)
        const finished = "Extraction finished: the result is on the New Scrape page"
        compare(said.includes(finished), data.away)
        scrapePage()
        tryVerify(() => find.named("Start New").length === 1, 10000)
        find.click("Start New")
        tryVerify(() => find.shows("START EXTRACTION"))
    }

    // A field of a page that goes out of view lets the focus go: what is typed next must not
    // land in it unseen.
    function test_a_hidden_page_keeps_no_focus() {
        find.click("History")
        tryVerify(() => find.named("Search history...").length === 1)
        const search = find.one("Search history...")
        search.forceActiveFocus()
        verify(search.activeFocus)
        keyClick(Qt.Key_1, Qt.ControlModifier)
        tryCompare(scaffold, "currentIndex", 0)
        verify(!search.activeFocus)
        keyClick(Qt.Key_X)
        compare(search.text, "")
    }

    // "Use template" and "Run again" fill the scrape page and show it.
    function test_use_template_and_run_again_fill_the_scrape_page() {
        find.click("Templates")
        tryVerify(() => find.labelled("Use template").length > 0)
        const template = AppState.templates.get(0)
        mouseClick(find.labelled("Use template")[0])
        tryCompare(scaffold, "currentIndex", 0)
        // The focus follows to the first URL line, ready for the address.
        tryVerify(() => find.one("Target URL 1").activeFocus)
        tryVerify(() => find.named("Field Name").map(field => field.text).join()
                  === template.fieldNames.join())
        verify(find.one(template.name).Accessible.checked)
        compare(find.one("Add context, filter rules, or formatting preferences...").text,
                template.customInstructions)

        testServers.seedHistory(1)
        awaited(AppState.history.refresh())
        find.click("History")
        const card = () => find.all(item => item.Accessible.role === Accessible.Button
                                            && item.Accessible.name.startsWith("https://seed.test/item-1, "))
        tryVerify(() => card().length === 1)
        mouseClick(card()[0])
        tryVerify(() => find.shows("Extraction Details"))
        find.click("Run again")
        tryCompare(scaffold, "currentIndex", 0)
        tryVerify(() => find.one("Target URL 1").activeFocus)
        tryVerify(() => find.named("Field Name").map(field => field.text).join() === "title")
        compare(find.one("Target URL 1").text, "https://seed.test/item-1")
        compare(find.named("Remove URL").length, 0)
        compare(find.one("Add context, filter rules, or formatting preferences...").text, "Seed 1")
        verify(!find.one(template.name).Accessible.checked)
        // The entry's settings come back with it (it was read in list mode, lean, no browser).
        verify(find.one("List of Items").checked)
        verify(find.one("Lean Page Text").checked)
        verify(!find.one("JavaScript Rendering").checked)
        verify(find.one("Follow next pages").checked)
        compare(find.one("Next pages to follow").value, 25)
        // Off again by keyboard (the switch may be scrolled out of view), so that the schema
        // below is seen to turn it on.
        // The details sheet hands the focus back once it has closed, which a loaded machine
        // may do only now: let it, before taking the focus.
        tryVerify(() => !find.shows("Extraction Details"))
        wait(100)
        find.one("List of Items").forceActiveFocus()
        tryVerify(() => find.one("List of Items").activeFocus)
        keyClick(Qt.Key_Space)
        tryVerify(() => !find.one("List of Items").checked)

        // "Use schema" on the Schemas page: its fields and its "List of Items" setting.
        awaited(AppState.savedSchemas.saveSchema("Listing", [["name", "string"], ["price", "number"]], true))
        scaffold.currentIndex = 2
        tryVerify(() => find.named("Use schema: Listing").length === 1, 5000)
        // Once its card has slid in, a click lands on it.
        tryVerify(() => {
            if (scaffold.currentIndex === 2 && find.named("Use schema: Listing").length === 1)
                mouseClick(find.one("Use schema: Listing"))
            return scaffold.currentIndex === 0
        })
        tryVerify(() => find.named("Field Name").map(field => field.text).join() === "name,price")
        verify(find.one("List of Items").checked)
        tryVerify(() => find.one("Target URL 1").activeFocus)
    }
}
