import QtQuick
import QtTest
import Veltrane

// Export… from a result: the save dialog opens in the user's folders with a suggested name,
// saves to a new name with the type chosen by its ending or by the type list, asks before
// replacing a file, remembers its folder, and says where the result went.
TestCase {
    id: test

    name: "ExportDialog"
    when: windowShown
    visible: true
    width: 1000
    height: 760

    RunResult {
        id: shown
        Component.onCompleted: {
            addEntry("https://shop.test/lamp", '{"title":"Lamp","price":12}')
            addEntry("https://shop.test/desk", '{"title":"Desk","price":90}')
        }
    }

    Finder {
        id: find
        test: test
    }

    ResultHeader {
        id: header

        width: parent.width
        title: "Extraction Result"
        result: shown
    }

    SignalSpy {
        id: messages
        target: header
        signalName: "message"
    }

    // Every test saves under this folder; removing it sends the dialog back home.
    readonly property string out: testServers.homeFolder() + "/out"

    function init() {
        // A question closing from the test before still holds the clicks.
        tryVerify(() => !find.shows("Replace File") && find.named("File name").length === 0)
        tryVerify(() => find.all(item => item.toString().startsWith("QQuickPopupItem")).length === 0)
        messages.clear()
    }

    function cleanup() {
        testServers.removeFolder(out)
    }

    function field(name) {
        tryVerify(() => find.named(name).length === 1, 5000, name)
        return find.one(name)
    }

    // Opens the dialog, types `name` over the suggestion (a path from the folder it shows, or
    // from the root), picks the type, saves.
    function saveAs(name, typeIndex) {
        find.click("Export…")
        const nameField = field("File name")
        tryVerify(() => nameField.activeFocus)
        nameField.selectAll()
        keySequence(StandardKey.Delete)
        for (const ch of name)
            keyClick(ch)
        if (typeIndex !== undefined) {
            const types = field("Type")
            types.currentIndex = typeIndex
            types.activated(typeIndex)
        }
        find.click("Save")
        tryVerify(() => find.named("File name").length === 0)
    }

    function test_opens_at_home_with_the_suggested_name() {
        // A fresh home has no Documents folder: the dialog opens at home. Opened from the
        // keyboard here, so the focus ring must come back with the focus.
        const exportButton = find.one("Export…")
        find.one("Copy").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(exportButton.activeFocus)
        keyClick(Qt.Key_Space)
        const nameField = field("File name")
        tryVerify(() => nameField.activeFocus)
        compare(nameField.text, "veltrane-result.json")
        compare(nameField.selectedText, "veltrane-result")
        verify(find.shows(testServers.homeFolder()))
        keyClick(Qt.Key_Escape)
        tryVerify(() => find.named("File name").length === 0)
        compare(messages.count, 0)
        // The focus is back where the dialog was opened from.
        tryVerify(() => exportButton.activeFocus && exportButton.visualFocus)
    }

    function test_saves_to_a_new_file_data() {
        return [
            { tag: "ending .json", name: "lamps.json", type: undefined, file: "lamps.json",
              starts: "[\n" },
            { tag: "no ending, JSON type", name: "plain", type: 0, file: "plain.json",
              starts: "[\n" },
            { tag: "no ending, CSV type", name: "sheet", type: 1, file: "sheet.csv",
              starts: "url," },
            { tag: "into a folder", name: "exports/april.csv", type: undefined,
              file: "exports/april.csv", starts: "url," },
        ]
    }

    function test_saves_to_a_new_file(data) {
        testServers.writeFile(test.out + "/exports/.keep", "")
        saveAs(test.out + "/" + data.name, data.type)
        const path = test.out + "/" + data.file
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "Result exported to " + path)
        const written = testServers.readFile(path)
        verify(written.startsWith(data.starts), written)
        verify(written.includes("Desk"), written)
    }

    function test_asks_before_replacing_a_file() {
        const path = test.out + "/kept.json"
        testServers.writeFile(path, "mine")

        saveAs(path)
        tryVerify(() => find.shows("\"kept.json\" already exists. Replace it?"))
        find.click("Cancel")
        tryVerify(() => !find.shows("\"kept.json\" already exists. Replace it?"))
        compare(testServers.readFile(path), "mine")
        compare(messages.count, 0)

        saveAs(path)
        tryVerify(() => find.shows("\"kept.json\" already exists. Replace it?"))
        find.click("Replace")
        tryCompare(messages, "count", 1)
        verify(testServers.readFile(path).includes("Lamp"))
    }

    function test_opens_again_in_the_last_folder_used() {
        testServers.writeFile(test.out + "/reports/.keep", "")
        saveAs(test.out + "/reports/first.json")
        tryCompare(messages, "count", 1)
        find.click("Export…")
        tryVerify(() => field("File name").activeFocus)
        verify(find.shows(test.out + "/reports"))
        compare(field("File name").text, "veltrane-result.json")
        keyClick(Qt.Key_Escape)
        tryVerify(() => find.named("File name").length === 0)

        // A plain name goes into the folder shown.
        saveAs("second.json")
        tryCompare(messages, "count", 2)
        verify(testServers.readFile(test.out + "/reports/second.json").includes("Lamp"))
    }
}
