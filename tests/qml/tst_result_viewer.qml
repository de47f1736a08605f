import QtQuick
import QtTest
import Veltrane

// The result viewer: what it shows, row by row, for the result shapes worth telling apart.
TestCase {
    id: test

    name: "ResultViewer"
    when: windowShown
    visible: true
    width: 800
    height: 900

    Finder {
        id: find
        test: test
    }

    ResultViewer {
        id: viewer
        width: parent.width
    }

    // The rows as shown, top to bottom; a divider reads "---".
    function shownRows() {
        return find.all(item => item.kind !== undefined && item.depth !== undefined)
            .sort((a, b) => a.mapToItem(null, 0, 0).y - b.mapToItem(null, 0, 0).y)
            .map(row => row.kind === "divider" ? "---" : row.text)
    }

    function test_rows_data() {
        return [
            { tag: "null", json: "null", rows: ["null"] },
            { tag: "empty object", json: "{}", rows: [] },
            { tag: "array of two texts", json: '{"tags":["red","blue"]}',
              rows: ["TAGS", "ITEM 1", "red", "---", "ITEM 2", "blue"] },
            { tag: "array of one object", json: '[{"name":"Lamp","price":12}]',
              rows: ["NAME", "Lamp", "PRICE", "12"] },
            { tag: "nested arrays", json: '[[1,2],[3]]',
              rows: ["ITEM 1", "ITEM 1", "1", "---", "ITEM 2", "2", "---", "ITEM 2", "3"] },
            { tag: "numbers and keys keep their form", json: '{"ticketPrice":2.0,"count":3,"ok":true,"none":null}',
              rows: ["TICKETPRICE", "2.0", "COUNT", "3", "OK", "true", "NONE", "null"] }
        ]
    }

    function test_rows(data) {
        viewer.text = data.json
        tryVerify(() => shownRows().join("|") === data.rows.join("|"), 1000,
                  "shown: " + shownRows().join("|"))
        verify(!find.shows("Raw: " + data.json))
    }

    function test_text_that_is_not_json_shows_raw() {
        viewer.text = "Sorry, no data here"
        tryVerify(() => find.shows("Raw: Sorry, no data here"))
        compare(shownRows(), [])
    }
}
