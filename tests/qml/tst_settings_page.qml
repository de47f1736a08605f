import QtQuick
import QtTest
import Veltrane

// The settings page: the key field's fill rule, the eye, and saving the text as typed.
TestCase {
    id: test

    name: "SettingsPage"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Finder {
        id: find
        test: test
    }

    SettingsPage {
        id: page
        anchors.fill: parent
    }

    SignalSpy {
        id: messages
        target: page
        signalName: "message"
    }

    // The field itself; while the key is masked, its accessible name is on a stand-in.
    function keyField() {
        const found = find.all(item => item.placeholderText === "Enter your API key...")
        compare(found.length, 1)
        return found[0]
    }

    function test_1_without_a_key_the_field_stays_empty() {
        tryVerify(() => find.shows("API Configuration"))
        compare(keyField().text, "")
        compare(keyField().placeholderText, "Enter your API key...")
        compare(keyField().echoMode, TextInput.Password)
        verify(keyField().inputMethodHints & Qt.ImhSensitiveData)
        verify(keyField().inputMethodHints & Qt.ImhNoPredictiveText)
        verify(find.shows("Stored in the system keyring (Secret Service)"))
    }

    function test_2_saves_the_text_exactly_as_typed() {
        mouseClick(keyField())
        keyField().selectAll()
        keySequence(StandardKey.Delete)
        for (const ch of "  key with spaces ")
            keyClick(ch)
        find.click("Save Settings")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "Settings saved successfully")
        compare(AppState.apiKey.key, "  key with spaces ")
        compare(keyField().text, "  key with spaces ")
    }

    function test_3_the_eye_refills_an_emptied_field() {
        keyField().text = ""
        find.click("Show API key")
        compare(keyField().echoMode, TextInput.Normal)
        compare(keyField().text, "  key with spaces ")
        find.click("Hide API key")
        compare(keyField().echoMode, TextInput.Password)
        compare(AppState.apiKey.key, "  key with spaces ")
    }

    function test_4_saving_an_empty_field_stores_the_empty_text() {
        messages.clear()
        keyField().text = ""
        find.click("Save Settings")
        tryCompare(messages, "count", 1)
        verify(AppState.apiKey.hasKey)
        compare(AppState.apiKey.key, "")
    }

    function test_5_a_key_with_a_line_break_is_refused_and_the_stored_one_kept() {
        messages.clear()
        keyField().text = "k1\nX-Injected: yes"
        find.click("Save Settings")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "The API key contains a line break or a "
                + "control character (a line feed at character 3)")
        compare(AppState.apiKey.key, "")
        compare(keyField().text, "k1\nX-Injected: yes")
    }

    // The pace of model requests is saved with the key and read back into the field.
    function test_6_requests_per_minute_are_saved() {
        messages.clear()
        keyField().text = "rpm-key"
        const rpm = find.one("Requests per minute")
        find.type("Requests per minute", "12a0")
        compare(rpm.text, "120") // digits only
        find.click("Save Settings")
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "Settings saved successfully")
        compare(AppState.requestsPerMinute, 120)
        AppState.requestsPerMinute = 0
        compare(rpm.text, "0")
    }
}
