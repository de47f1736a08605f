import QtQuick
import QtTest
import Veltrane

// The window from the keyboard alone: the sidebar in the Tab order with arrow keys and
// Ctrl+1 to Ctrl+5, Tab leaving the instructions, focus kept where lines come and go, sheets
// and the picker taking the focus, and one whole extraction driven by keys.
TestCase {
    id: test

    name: "Keyboard"
    when: windowShown
    visible: true
    width: 1100
    // Short enough that the scrape page must scroll to show its lower controls.
    height: 640

    Finder {
        id: find
        test: test
    }

    MainScaffold {
        id: scaffold
        anchors.fill: parent
    }

    function initTestCase() {
        let saved = false
        AppState.apiKey.save("test-api-key").then(() => saved = true)
        tryVerify(() => saved, 10000)
    }

    function focused() {
        return test.Window.activeFocusItem
    }

    // Presses Tab (or Shift+Tab) until `wanted()` holds; fails after `most` presses.
    function tabUntil(wanted, most, backwards) {
        for (let i = 0; i < (most || 40); ++i) {
            if (wanted())
                return
            keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
        }
        verify(wanted(), "focus never reached the control; it is on " + focused())
    }

    function typeText(text) {
        for (const ch of text)
            keyClick(ch)
    }

    function urlField(n) {
        return find.one("Target URL " + n)
    }

    // Whether `item` lies within what its scrolling page shows.
    function inView(item, flickable) {
        const top = item.mapToItem(flickable, 0, 0).y
        return top >= 0 && top + item.height <= flickable.height
    }

    function cleanup() {
        keyClick(Qt.Key_1, Qt.ControlModifier)
    }

    function test_sidebar_is_one_tab_stop_with_arrows_and_shortcuts() {
        const sidebar = find.one("Pages")
        tabUntil(() => sidebar.activeFocus)
        keyClick(Qt.Key_Down)
        tryCompare(scaffold, "currentIndex", 1)
        verify(find.one("History").Accessible.selected)
        keyClick(Qt.Key_Up)
        tryCompare(scaffold, "currentIndex", 0)

        const shortcuts = [[Qt.Key_5, 4], [Qt.Key_3, 2], [Qt.Key_4, 3], [Qt.Key_2, 1],
                           [Qt.Key_1, 0]]
        for (const [key, page] of shortcuts) {
            keyClick(key, Qt.ControlModifier)
            compare(scaffold.currentIndex, page)
        }
    }

    function test_url_lines_take_and_keep_the_focus() {
        urlField(1).forceActiveFocus()
        tabUntil(() => focused() && focused().Accessible.name === "Add another URL")
        keyClick(Qt.Key_Space)
        tryVerify(() => urlField(2).activeFocus)
        typeText("b")
        // From the second line to its remove button, which takes the line away.
        keyClick(Qt.Key_Tab)
        compare(focused().Accessible.name, "Remove URL")
        verify(focused().visualFocus)
        keyClick(Qt.Key_Space)
        tryVerify(() => find.named("Target URL 2").length === 0)
        verify(urlField(1).activeFocus)
    }

    // Enter presses the focused button as Space does: a text button, then an icon button.
    function test_enter_presses_a_focused_button() {
        urlField(1).forceActiveFocus()
        tabUntil(() => focused() && focused().Accessible.name === "Add another URL")
        keyClick(Qt.Key_Return)
        tryVerify(() => urlField(2).activeFocus)
        keyClick(Qt.Key_Tab)
        compare(focused().Accessible.name, "Remove URL")
        keyClick(Qt.Key_Enter)
        tryVerify(() => find.named("Remove URL").length === 0)
    }

    // Without a key, "Open Settings" leads straight to the key field: typing goes into it.
    function test_open_settings_puts_the_focus_in_the_key_field() {
        let saved = false
        AppState.apiKey.save("").then(() => saved = true)
        tryVerify(() => saved, 10000)
        const open = find.one("Open Settings")
        tryVerify(() => open.visible)
        open.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(scaffold.currentIndex, 4)
        tryVerify(() => focused() && focused().placeholderText === "Enter your API key...")
        typeText("typed-key")
        compare(focused().text, "typed-key")
        focused().text = ""
        saved = false
        AppState.apiKey.save("test-api-key").then(() => saved = true)
        tryVerify(() => saved, 10000)
    }

    function test_add_field_focuses_the_new_name() {
        urlField(1).forceActiveFocus()
        tabUntil(() => focused() && focused().Accessible.name === "Add Field")
        keyClick(Qt.Key_Space)
        const names = find.named("Field Name")
        compare(names.length, 3)
        verify(names[2].activeFocus)
        keyClick(Qt.Key_Tab) // the type
        keyClick(Qt.Key_Tab) // its remove button
        compare(focused().Accessible.name, "Remove Field")
        keyClick(Qt.Key_Space)
        tryCompare(find.named("Field Name"), "length", 2)
        // The last row went: the focus moves to the row now last.
        verify(find.named("Field Name")[1].activeFocus)
    }

    function test_tab_leaves_the_instructions_and_the_page_follows() {
        const area = find.one("Add context, filter rules, or formatting preferences...")
        urlField(1).forceActiveFocus()
        tabUntil(() => area.activeFocus)
        typeText("Prices")
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        compare(area.text, "Prices\t")
        keyClick(Qt.Key_Tab)
        verify(!area.activeFocus)
        compare(area.text, "Prices\t")
        compare(focused().Accessible.name, "JavaScript Rendering")
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        verify(area.activeFocus)

        // The slider sits below the fold at this height; focusing it scrolls it into view.
        const slider = find.one("Concurrency")
        const scroller = find.all(item => item.contentY !== undefined
                                          && item.contentItem !== undefined
                                          && item.height > 200
                                          && slider.mapToItem(item, 0, 0) !== null
                                          && isAncestor(item, slider))[0]
        verify(scroller)
        tabUntil(() => slider.activeFocus)
        verify(scroller.contentY > 0)
        verify(inView(slider, scroller))
        area.text = ""
    }

    function isAncestor(ancestor, item) {
        for (let p = item.parent; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    function test_picker_and_sheets_take_the_focus() {
        urlField(1).forceActiveFocus()
        tabUntil(() => focused() && focused().Accessible.name === "Browse All")
        const browse = focused()
        keyClick(Qt.Key_Space)
        tryVerify(() => find.named("Search templates...").length === 1
                        && find.one("Search templates...").activeFocus)
        keyClick(Qt.Key_Escape)
        tryVerify(() => find.named("Search templates...").length === 0)
        tryVerify(() => browse.activeFocus)
    }

    // One run from the keyboard alone: type the URL, Tab to START, Space; the focus comes back
    // on the result; Start New returns it to the URL; Enter in the URL runs again.
    function test_one_extraction_from_keys_only() {
        urlField(1).forceActiveFocus()
        urlField(1).selectAll()
        keySequence(StandardKey.Delete)
        typeText(testServers.pageUrl("keys"))
        tabUntil(() => focused() && focused().Accessible.name === "START EXTRACTION")
        verify(focused().visualFocus)
        keyClick(Qt.Key_Space)
        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)
        tryVerify(() => focused() && focused().Accessible.name === "Copy")
        verify(focused().visualFocus)

        tabUntil(() => focused() && focused().Accessible.name === "Start New")
        keyClick(Qt.Key_Space)
        tryVerify(() => urlField(1).activeFocus)
        compare(urlField(1).text, testServers.pageUrl("keys"))

        // Enter in a URL line starts the run.
        keyClick(Qt.Key_Return)
        tryVerify(() => !AppState.scrapingLoading.loading && find.shows("Extraction Result"), 20000)
        tryVerify(() => focused() && focused().Accessible.name === "Copy")
        tabUntil(() => focused() && focused().Accessible.name === "Start New")
        keyClick(Qt.Key_Space)
        tryVerify(() => urlField(1).activeFocus)
    }

    // A history card opens from the keyboard, and the details sheet closes with Escape,
    // giving the focus back to the card.
    function test_history_details_open_and_close_from_keys() {
        testServers.seedHistory(1)
        let refreshed = false
        AppState.history.refresh().then(() => refreshed = true)
        tryVerify(() => refreshed, 10000)
        keyClick(Qt.Key_2, Qt.ControlModifier)
        tryVerify(() => find.shows("Extraction History"))
        let card = null
        tryVerify(() => {
            card = find.all(item => item.Accessible.role === Accessible.Button
                                    && item.Accessible.name.startsWith("https://seed.test/item-1"))[0]
            return card !== undefined
        })
        tabUntil(() => card.activeFocus)
        keyClick(Qt.Key_Return)
        tryVerify(() => find.shows("Extraction Details"))
        keyClick(Qt.Key_Escape)
        tryVerify(() => !find.shows("Extraction Details"))
        tryVerify(() => card.activeFocus)
    }
}
