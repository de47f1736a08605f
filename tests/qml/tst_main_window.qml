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

    function test_starts_on_the_scrape_page() {
        verify(find.shows("New Extraction"))
        verify(find.one("New Scrape").Accessible.selected)
        verify(!find.one("History").Accessible.selected)
    }

    function test_pages_keep_their_inputs_across_switches() {
        find.type("https://example.com/item1", "https://shop.test/lamp")
        find.click("History")
        tryVerify(() => find.shows("Extraction History"))
        verify(!find.shows("New Extraction"))
        verify(find.one("History").Accessible.selected)

        find.click("History") // the selected row again: nothing changes
        verify(find.shows("Extraction History"))

        find.click("New Scrape")
        tryVerify(() => find.shows("New Extraction"))
        compare(find.one("https://example.com/item1").text, "https://shop.test/lamp")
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
        const url = inMain.one("https://example.com/item1")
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
}
