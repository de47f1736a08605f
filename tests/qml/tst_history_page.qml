import QtQuick
import QtTest
import Veltrane

// The history page: empty state, the confirmations, the cards and the details sheet.
TestCase {
    id: test

    name: "HistoryPage"
    when: windowShown
    visible: true
    width: 1100
    height: 800

    Finder {
        id: find
        test: test
    }

    HistoryPage {
        id: page
        anchors.fill: parent
    }

    ScrapeController {
        id: controller
    }

    function awaited(task) {
        let done = false
        task.then(() => done = true)
        tryVerify(() => done, 20000)
    }

    // The accessible name of what has the keyboard focus.
    function focusedName() {
        const item = test.Window.activeFocusItem
        return item ? String(item.Accessible.name) : ""
    }

    function cards() {
        return find.all(item => item.Accessible.role === Accessible.Button
                        && item.Accessible.name.startsWith("http"))
    }

    function test_1_empty_history_and_clear() {
        tryVerify(() => find.shows("No history yet"))
        verify(find.shows("Your extracted data will appear here"))
        find.click("Clear History")
        tryVerify(() => find.shows("Are you sure you want to delete all history?"))
        find.click("Cancel")
        tryVerify(() => !find.shows("Are you sure you want to delete all history?"))
        find.click("Clear History")
        tryVerify(() => find.shows("Clear"))
        find.click("Clear")
        tryVerify(() => !find.shows("Are you sure you want to delete all history?"))
        verify(find.shows("No history yet"))
    }

    function test_2_cards_details_and_delete() {
        awaited(AppState.apiKey.save("test-key"))
        const longUrl = testServers.pageUrl("catalogue/" + "very-long-segment-".repeat(12) + "end")
        const fields = [["alpha", "string"], ["beta", "number"], ["gamma", "string"],
                        ["delta", "string"], ["epsilon", "array"], ["zeta", "string"]]
        awaited(controller.handleScrape([testServers.pageUrl("lamp"), longUrl], fields,
                                        "Only the main product.", false, 2, false))
        tryVerify(() => cards().length === 2)
        // Every field name is a chip; the date has no year.
        for (const field of fields)
            verify(find.texts(field[0]).length === 2, field[0])
        verify(find.all(item => /^[A-Z][a-z]{2} \d{1,2}, \d\d:\d\d$/.test(item.text)).length === 2)

        // The long URL stays on one line in the card, cut with an ellipsis.
        const urlText = find.texts(longUrl)[0]
        verify(urlText.truncated)
        compare(urlText.lineCount, 1)

        // The details show it whole, with the instructions.
        mouseClick(cards().find(card => card.Accessible.name.startsWith(longUrl + ", ")))
        tryVerify(() => find.shows("Extraction Details"))
        verify(find.shows("Instructions"))
        verify(find.shows("Only the main product."))
        verify(find.shows("Result Data"))
        find.click("Close")
        tryVerify(() => !find.shows("Extraction Details"))
        // The sheet hands the focus back just after it has closed; let it, before moving it.
        wait(50)

        // Tab goes top to bottom, each entry before its Delete.
        const ordered = cards().sort((a, b) => a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
        ordered[0].forceActiveFocus()
        keyClick(Qt.Key_Tab)
        tryVerify(() => focusedName() === "Delete Item: " + ordered[0].Accessible.name.split(", ")[0])
        keyClick(Qt.Key_Tab)
        tryVerify(() => focusedName() === ordered[1].Accessible.name)
        keyClick(Qt.Key_Backtab)
        tryVerify(() => focusedName().startsWith("Delete Item: "))
        // Into the list from the search field lands on the top entry, and past either end
        // the focus leaves the list (it never goes round inside it).
        const search = find.one("Search history...")
        search.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        tryVerify(() => focusedName() === ordered[0].Accessible.name, 3000, "on " + test.Window.activeFocusItem + " " + focusedName())
        keyClick(Qt.Key_Backtab)
        tryVerify(() => search.activeFocus)
        ordered[1].forceActiveFocus()
        keyClick(Qt.Key_Tab)
        tryVerify(() => focusedName() === "Delete Item: " + ordered[1].Accessible.name.split(", ")[0])
        keyClick(Qt.Key_Tab)
        tryVerify(() => !focusedName().startsWith("Delete Item: ") && !cards().some(card => card.activeFocus))
        // And back in from after the list: the last entry's Delete.
        keyClick(Qt.Key_Backtab)
        tryVerify(() => focusedName() === "Delete Item: " + ordered[1].Accessible.name.split(", ")[0])

        // The delete button asks first and does not open the details.
        const before = AppState.history.count
        mouseClick(find.labelled("Delete Item")[0])
        tryVerify(() => find.shows("Are you sure you want to delete this result?"))
        verify(!find.shows("Extraction Details"))
        keyClick(Qt.Key_Escape)
        tryVerify(() => !find.shows("Are you sure you want to delete this result?"))
        compare(AppState.history.count, before)

        mouseClick(find.labelled("Delete Item")[0])
        tryVerify(() => find.shows("Delete"))
        find.click("Delete")
        tryCompare(AppState.history, "count", before - 1)
        awaited(AppState.history.refresh())
        compare(AppState.history.count, before - 1)
    }

    function test_3_pages_and_search() {
        testServers.seedHistory(120)
        awaited(AppState.history.refresh())
        const total = AppState.history.count
        verify(total < 120, "the first load holds a page, not the whole history")
        // Scrolling to the end reads the next page, until every entry is in.
        tryVerify(() => {
            page.list.positionViewAtEnd()
            return AppState.history.count === 121
        }, 20000)
        verify(find.shows("https://seed.test/item-1"))

        find.type("Search history...", "SEED 11")
        // Every keystroke searches; on a loaded machine the last answer can take a while.
        compare(AppState.history.searchText, "SEED 11")
        tryCompare(AppState.history, "count", 11, 20000) // item-11 and item-110 to item-119
        // Cards of the unfiltered list may still be on their way out for a moment.
        tryVerify(() => cards().every(card => card.Accessible.name.startsWith("https://seed.test/item-11")))
        find.type("Search history...", "no such thing")
        tryVerify(() => find.shows("No matching entries"))
        find.type("Search history...", "")
        tryVerify(() => AppState.history.count >= 50 && cards().length > 0)
        verify(!find.shows("No matching entries"))
    }

    SignalSpy {
        id: runAgain
        target: page
        signalName: "runAgain"
    }

    function failedChips() {
        return find.all(item => item.text === "failed" && item.font !== undefined)
    }

    // A failed entry says so in its card and its details; the details open its page in the
    // browser or hand it to the scrape page to run again.
    function test_4_failed_entries_and_their_actions() {
        awaited(AppState.history.clear())
        testServers.seedHistory(1)
        awaited(controller.handleScrape([testServers.pageUrl("shelf")], [["title", "string"]], "",
                                        false, 1, false))
        awaited(AppState.history.refresh())
        tryVerify(() => cards().length === 2)
        compare(failedChips().length, 1)
        const failedCard = cards().find(card => card.Accessible.name.startsWith("https://seed.test/item-1, ")
                                        && card.Accessible.name.endsWith(", failed"))
        verify(failedChips()[0].mapToItem(failedCard, 0, 0).y < failedCard.height,
               "the chip is in the failed entry's card")

        mouseClick(failedCard)
        tryVerify(() => find.shows("Extraction Details"))
        compare(failedChips().length, 2)
        find.click("Open in browser")
        compare(testServers.openedUrls(), ["https://seed.test/item-1"])
        find.click("Run again")
        compare(runAgain.count, 1)
        compare(runAgain.signalArguments[0][0].url, "https://seed.test/item-1")
        compare(runAgain.signalArguments[0][0].customInstructions, "Seed 1")
        tryVerify(() => !find.shows("Extraction Details"))

        // An entry with data has no chip in its details either.
        mouseClick(cards().find(card => card.Accessible.name.startsWith(testServers.pageUrl("shelf") + ", ")))
        tryVerify(() => find.shows("Extraction Details"))
        compare(failedChips().length, 1)
        find.click("Close")
        tryVerify(() => !find.shows("Extraction Details"))
    }
}
