import QtQuick
import QtTest
import Veltrane

// The item picker: the filter over titles and subtitles, the badge, closing without a pick.
TestCase {
    id: test

    name: "ItemPicker"
    when: windowShown
    visible: true
    width: 900
    height: 1400

    readonly property var templates: [
        { "name": "Events", "fieldCount": 8, "isPredefined": true },
        { "name": "Job Listings", "fieldCount": 7, "isPredefined": true },
        { "name": "products 2024", "fieldCount": 3, "isPredefined": false },
        { "name": "Real Estate", "fieldCount": 12, "isPredefined": false }
    ]
    property var picked: undefined

    Finder {
        id: find
        test: test
    }

    ItemPickerModal {
        id: picker
        title: "Templates"
        icon: "dashboard_customize"
        itemTitle: item => item.name
        itemSubtitle: item => item.fieldCount + " fields"
        isSystemItem: item => item.isPredefined
    }

    function init() {
        picked = undefined
        picker.pick(templates, item => test.picked = item)
        tryVerify(() => picker.opened)
    }

    function cleanup() {
        picker.close()
        tryVerify(() => !picker.visible)
    }

    function shownTitles() {
        return templates.map(item => item.name).filter(name => find.shows(name))
    }

    function test_filter_data() {
        return [
            { tag: "empty query", query: "", titles: ["Events", "Job Listings", "products 2024", "Real Estate"] },
            { tag: "capitals find lower case", query: "PRODUCTS", titles: ["products 2024"] },
            { tag: "lower case finds capitals", query: "real", titles: ["Real Estate"] },
            { tag: "subtitle word", query: "fields", titles: ["Events", "Job Listings", "products 2024", "Real Estate"] },
            { tag: "digit in title or count", query: "2", titles: ["products 2024", "Real Estate"] },
            { tag: "space is kept", query: " f", titles: ["Events", "Job Listings", "products 2024", "Real Estate"] },
            { tag: "trailing space", query: "events ", titles: [] }
        ]
    }

    function test_filter(data) {
        find.type("Search templates...", data.query)
        tryVerify(() => shownTitles().join("|") === data.titles.join("|"),
                  1000, "shown: " + shownTitles().join("|"))
        compare(find.shows("No results found"), data.titles.length === 0)
    }

    function test_no_match_then_cleared_brings_all_back() {
        find.type("Search templates...", "zzz")
        tryVerify(() => find.shows("No results found"))
        find.type("Search templates...", "")
        tryVerify(() => shownTitles().length === 4)
        verify(!find.shows("No results found"))
    }

    function test_system_badge_and_pick() {
        tryVerify(() => find.texts("SYSTEM").length === 2)
        find.click("Real Estate")
        tryVerify(() => !picker.visible)
        compare(picked.name, "Real Estate")
    }

    function test_close_gives_nothing() {
        find.click("Close")
        tryVerify(() => !picker.visible)
        compare(picked, undefined)
    }
}
