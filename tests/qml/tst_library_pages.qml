import QtQuick
import QtTest
import Veltrane

// The schemas and templates pages and their edit sheets: empty state, predefined templates,
// the confirmations, and the sheets' save rules.
TestCase {
    id: test

    name: "LibraryPages"
    when: windowShown
    visible: true
    width: 1100
    height: 900

    Finder {
        id: find
        test: test
    }

    SchemasPage {
        id: schemas
        anchors.fill: parent
        visible: test.showing === "schemas"
    }

    TemplatesPage {
        id: templates
        anchors.fill: parent
        visible: test.showing === "templates"
    }

    property string showing: "schemas"

    function awaited(task) {
        let done = false
        task.then(() => done = true)
        tryVerify(() => done, 10000)
    }

    function schemaRow(name) {
        for (let i = 0; i < AppState.savedSchemas.count; ++i)
            if (AppState.savedSchemas.get(i).name === name)
                return AppState.savedSchemas.get(i)
        return null
    }

    // Clicks until the sheet shows: a popup that is still fading out holds the window. Waits
    // for exactly the record's rows, so no row of an earlier opening is typed into.
    function openEditor(button, fieldCount) {
        tryVerify(() => {
            mouseClick(find.labelled(button)[0])
            return find.shows("Save Changes")
        })
        tryVerify(() => find.named("Field Name").length === fieldCount)
    }

    // A failed case must not leave its sheet open or its schemas behind for the next one.
    function cleanup() {
        if (find.shows("Save Changes"))
            find.click("Close")
        tryVerify(() => !find.shows("Save Changes"))
        while (AppState.savedSchemas.count > 0)
            awaited(AppState.savedSchemas.deleteSchema(AppState.savedSchemas.get(0).entryId))
    }

    // Adds an empty row and gives its position once it shows.
    function addRow() {
        const rows = find.named("Field Name").length
        find.click("Add Field")
        tryVerify(() => find.named("Field Name").length === rows + 1)
        return rows
    }

    function test_1_no_saved_schemas() {
        showing = "schemas"
        tryVerify(() => find.shows("No saved schemas"))
        verify(find.shows("Save frequently used schema fields here"))
    }

    function test_2_predefined_templates_cannot_be_changed() {
        showing = "templates"
        tryVerify(() => find.texts("PREDEFINED").length === 3)
        compare(find.labelled("Edit Template").length, 0)
        compare(find.labelled("Delete Template").length, 0)
        awaited(AppState.templates.saveTemplate("Mine", [["a", "string"]], ""))
        tryVerify(() => find.labelled("Edit Template").length === 1)
        compare(find.labelled("Delete Template").length, 1)
    }

    function test_3_delete_asks_and_removes_exactly_that_schema() {
        showing = "schemas"
        awaited(AppState.savedSchemas.saveSchema("Twin", [["first", "string"]]))
        awaited(AppState.savedSchemas.saveSchema("Twin", [["second", "string"]]))
        tryVerify(() => find.labelled("Delete Schema").length === 2)

        mouseClick(find.labelled("Delete Schema")[0])
        tryVerify(() => find.shows("Are you sure you want to delete this schema?"))
        find.click("Cancel")
        tryVerify(() => !find.shows("Are you sure you want to delete this schema?"))
        compare(AppState.savedSchemas.count, 2)

        tryVerify(() => {
            mouseClick(find.labelled("Delete Schema")[0])
            return find.shows("Are you sure you want to delete this schema?")
        })
        find.click("Delete")
        tryCompare(AppState.savedSchemas, "count", 1)
        tryVerify(() => find.texts("first").length + find.texts("second").length === 1)
        awaited(AppState.savedSchemas.deleteSchema(AppState.savedSchemas.get(0).entryId))
    }

    function test_4_schema_sheet_save_rules_data() {
        return [
            { tag: "blank name saves nothing", name: "   ", rows: ["a"], added: [],
              expected: null },
            { tag: "only blank rows save nothing", name: "Kept", rows: [" ", ""], added: [],
              expected: null },
            { tag: "trimmed name and fields, blank rows dropped", name: "  Renamed  ",
              rows: [" a ", "", "b"], added: [],
              expected: { name: "Renamed", names: ["a", "b"], types: ["string", "string"] } },
            { tag: "a repeated name keeps its first place and its last type", name: "Dup",
              rows: ["a", "b"], added: [["a", 1]],
              expected: { name: "Dup", names: ["a", "b"], types: ["number", "date"] } },
            { tag: "unchanged record is written back", name: "Original", rows: ["a", "b"],
              added: [], expected: { name: "Original", names: ["a", "b"], types: ["string", "date"] } },
        ]
    }

    function test_4_schema_sheet_save_rules(data) {
        showing = "schemas"
        // A stored type outside the five choices ("date") survives unless another is picked.
        awaited(AppState.savedSchemas.saveSchema("Original", [["a", "string"], ["b", "date"]]))
        tryVerify(() => find.labelled("Edit Schema").length === 1)
        openEditor("Edit Schema", 2)

        find.type("Schema Name", data.name)
        for (let i = 0; i < data.rows.length; ++i) {
            if (i >= find.named("Field Name").length)
                addRow()
            find.type("Field Name", data.rows[i], i)
        }
        for (const [fieldName, typeIndex] of data.added) {
            const index = addRow()
            find.type("Field Name", fieldName, index)
            find.named("Field Type")[index].activated(typeIndex)
        }
        find.click("Save Changes")

        const id = AppState.savedSchemas.get(0).entryId
        if (data.expected === null) {
            wait(200)
            verify(find.shows("Save Changes"), "the sheet stays open")
            compare(AppState.savedSchemas.get(0).name, "Original")
            find.click("Close")
        } else {
            tryVerify(() => !find.shows("Save Changes"))
            const saved = AppState.savedSchemas.get(0)
            compare(saved.entryId, id)
            compare(saved.name, data.expected.name)
            compare(saved.fieldNames, data.expected.names)
            compare(saved.fieldTypes, data.expected.types)
        }
        tryVerify(() => !find.shows("Save Changes"))
        awaited(AppState.savedSchemas.deleteSchema(id))
    }

    function test_5_closing_the_sheet_discards_changes() {
        showing = "schemas"
        awaited(AppState.savedSchemas.saveSchema("Keep", [["a", "string"]]))
        tryVerify(() => find.labelled("Edit Schema").length === 1)
        openEditor("Edit Schema", 1)
        find.type("Schema Name", "Changed")
        find.click("Add Field")
        find.click("Close")
        tryVerify(() => !find.shows("Save Changes"))
        compare(AppState.savedSchemas.get(0).name, "Keep")
        openEditor("Edit Schema", 1)
        compare(find.one("Schema Name").text, "Keep")
        tryVerify(() => find.named("Field Name").length === 1)
        find.click("Close")
        tryVerify(() => !find.shows("Save Changes"))
    }

    function test_6_template_instructions_of_spaces_are_saved_empty() {
        showing = "templates"
        tryVerify(() => find.labelled("Edit Template").length === 1, 5000,
                  "edit buttons: " + find.labelled("Edit Template").length + " status " + AppState.templates.status)
        openEditor("Edit Template", 1)
        tryVerify(() => find.shows("Schema Fields"))
        const instructions = find.one("Custom Instructions")
        instructions.text = "   "
        // Tab leaves the instructions without typing into them.
        instructions.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(!instructions.activeFocus)
        compare(instructions.text, "   ")
        find.click("Save Changes")
        tryVerify(() => !find.shows("Save Changes"))
        tryVerify(() => AppState.templates.status === AsyncStatus.Data)
        let mine = null
        for (let i = 0; i < AppState.templates.count; ++i)
            if (AppState.templates.get(i).name === "Mine")
                mine = AppState.templates.get(i)
        verify(mine !== null)
        compare(mine.customInstructions, "")
        verify(!mine.isPredefined)
    }

    function test_7_a_wide_schema_shows_its_first_chips_and_how_many_more() {
        showing = "schemas"
        const fields = []
        for (let i = 0; i < 30; ++i)
            fields.push(["wide" + i, "string"])
        awaited(AppState.savedSchemas.saveSchema("Wide", fields))
        tryVerify(() => find.shows("+ 6 more"))
        verify(find.shows("wide23"))
        verify(!find.shows("wide24"))
    }

    // A full-width button keeps its label in the middle.
    function test_8_save_changes_is_centred_in_its_button() {
        showing = "schemas"
        awaited(AppState.savedSchemas.saveSchema("Centred", [["a", "string"]]))
        tryVerify(() => find.labelled("Edit Schema").length === 1)
        openEditor("Edit Schema", 1)
        const button = find.one("Save Changes")
        const label = find.texts("Save Changes")[0]
        const middle = item => item.mapToItem(null, item.width / 2, 0).x
        verify(button.width > 2 * label.width, "a full-width button")
        fuzzyCompare(middle(label), middle(button), 1)
    }
}
