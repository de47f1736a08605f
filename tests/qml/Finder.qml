import QtQuick
import QtTest

// Finds items the way a user sees them: by their accessible name or shown text, among the
// visible items of the window (popups included, they live in its overlay).
QtObject {
    id: finder

    required property TestCase test
    // The test's own window unless told otherwise.
    property Item root: test.Window.window ? test.Window.window.contentItem : null

    function _collect(item, predicate, found) {
        if (!item || !item.visible)
            return
        if (predicate(item))
            found.push(item)
        const children = item.children || []
        for (let i = 0; i < children.length; ++i)
            _collect(children[i], predicate, found)
    }

    function all(predicate) {
        const found = []
        _collect(root, predicate, found)
        return found
    }

    // Visible controls named `name`, in tree order (texts and headings are found by texts()).
    function named(name) {
        return all(item => item.Accessible.name === name && item.opacity > 0
                           && !item.Accessible.ignored
                           && item.Accessible.role !== Accessible.StaticText
                           && item.Accessible.role !== Accessible.Heading)
    }

    // Visible controls named `name`, or `name` and the entry they act on ("Delete Schema:
    // Products"), in tree order.
    function labelled(name) {
        return all(item => (item.Accessible.name === name
                            || String(item.Accessible.name).startsWith(name + ": "))
                           && item.opacity > 0 && !item.Accessible.ignored
                           && item.Accessible.role !== Accessible.StaticText
                           && item.Accessible.role !== Accessible.Heading)
    }

    function one(name) {
        const found = named(name)
        test.verify(found.length === 1, "one item named \"" + name + "\", found " + found.length)
        return found[0]
    }

    // Visible texts showing exactly `text`.
    function texts(text) {
        return all(item => item.text === text && item.font !== undefined && item.opacity > 0
                           && item.color !== undefined)
    }

    function shows(text) {
        return texts(text).length > 0
    }

    function click(name) {
        test.mouseClick(one(name))
    }

    // Types into the control named `name`, replacing what it held.
    function type(name, text, index) {
        const field = named(name)[index || 0]
        test.mouseClick(field)
        // On a loaded machine a click can land while something above the field is still
        // fading out; the keys must reach the field all the same.
        if (!field.activeFocus)
            field.forceActiveFocus(Qt.MouseFocusReason)
        field.selectAll()
        test.keySequence(StandardKey.Delete)
        for (const ch of text)
            test.keyClick(ch)
    }
}
