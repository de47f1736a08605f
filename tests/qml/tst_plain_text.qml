import QtQuick
import QtTest
import Veltrane

// Names, instructions and fields come from stores and the user: the window shows any markup
// in them as the characters they are, and never loads what the markup points at.
TestCase {
    id: test

    name: "PlainText"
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

    function awaited(task) {
        let done = false
        task.then(() => done = true)
        tryVerify(() => done, 20000)
    }

    // Markup whose image, were it drawn as rich text, is fetched from the page server.
    function markup(word) {
        return "<b>" + word + "</b><img src=\"" + testServers.pageUrl("track.png") + "\">"
    }

    function initTestCase() {
        awaited(AppState.apiKey.save("test-api-key"))
        awaited(AppState.savedSchemas.saveSchema(markup("Schema"), [[markup("field"), "string"]]))
        awaited(AppState.templates.saveTemplate(markup("Template"), [[markup("tfield"), "string"]],
                                                markup("instructions")))
    }

    function visit(page, heading) {
        find.click(page)
        tryVerify(() => find.shows(heading))
        wait(200)
    }

    function test_markup_is_shown_as_text_and_loads_nothing() {
        // The scrape page's template strip, then both pickers.
        tryVerify(() => find.shows(markup("Template")), 10000)
        find.click("Browse All")
        tryVerify(() => find.texts(markup("Template")).length === 2, 20000,
                  "the picker lists the template beside the strip")
        keyClick(Qt.Key_Escape)
        tryVerify(() => find.texts(markup("Template")).length === 1)
        find.click("My Schemas")
        tryVerify(() => find.shows(markup("Schema")))
        keyClick(Qt.Key_Escape)

        visit("Schemas", "Saved Schemas")
        tryVerify(() => find.shows(markup("Schema")))
        verify(find.shows(markup("field")))
        // A URL comes from a list the user imported: its card and details show it as typed.
        testServers.seedHistoryUrl(markup("https://seed.test/page"))
        visit("History", "Extraction History")
        awaited(AppState.history.refresh())
        tryVerify(() => find.shows(markup("https://seed.test/page")), 20000)
        visit("Templates", "Extraction Templates")
        tryVerify(() => find.shows(markup("instructions")))
        verify(find.shows(markup("tfield")))
        wait(500)
        compare(testServers.pageRequests("/track.png"), 0)
    }
}
