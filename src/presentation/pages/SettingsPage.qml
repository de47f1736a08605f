import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// "Settings": the Gemini API key. The field is filled from the stored key once it has been
// read and the page is shown (never earlier, so the key is not in the window while another
// page is), and again whenever the body is redrawn with the field empty; text typed is never
// overwritten. "Save Settings" stores the text exactly as typed. The key never reaches a log,
// the clipboard or the input method's history.
Item {
    id: page

    property bool keyHidden: true
    readonly property ApiKeyNotifier notifier: AppState.apiKey
    readonly property int status: notifier.status

    signal message(string text)

    // Run at every redraw of the body in the data state.
    function fillKey() {
        if (visible && status === AsyncStatus.Data && keyField.text === "" && notifier.hasKey)
            keyField.text = notifier.key
    }

    // For "Open Settings": the key is what the person came to type.
    function focusKey() {
        keyField.forceActiveFocus(Qt.TabFocusReason)
    }

    function save() {
        const key = keyField.text
        const problem = notifier.problemWith(key)
        if (problem !== "") {
            page.message(problem)
            return
        }
        AppState.requestsPerMinute = parseInt(rpmField.text) || 0
        notifier.trySave(key).then(failure => page.message(
            failure === "" ? qsTr("Settings saved successfully") : qsTr("Error: ") + failure))
    }

    Component.onCompleted: fillKey()
    onVisibleChanged: fillKey()

    Connections {
        target: page.notifier
        // A save sets the state to data again: the body is redrawn.
        function onStatusChanged() { page.fillKey() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: qsTr("Settings")
            Layout.fillWidth: true
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AsyncStatusView {
                anchors.fill: parent
                notifier: page.notifier
            }

            ScrollView {
                id: scroller

                anchors.fill: parent
                visible: page.status === AsyncStatus.Data
                contentWidth: availableWidth

                ColumnLayout {
                    x: Theme.spacingPage
                    y: Theme.spacingPage
                    width: Math.min(scroller.availableWidth - 2 * Theme.spacingPage, 640)
                    spacing: Theme.spacingMedium

                    SectionHeading {
                        text: qsTr("API Configuration")
                        color: "white"
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.Bold
                    }
                    AppText {
                        text: qsTr("Enter your Gemini API key to start scraping.")
                        color: Theme.muted
                        font.pixelSize: Theme.fontSizeBody
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    AppText {
                        text: qsTr("Gemini API Key")
                        color: Theme.muted
                        font.pixelSize: Theme.fontSizeLabel
                        Layout.topMargin: Theme.spacingMedium
                    }
                    // The field's text property is the key itself, and assistive technology
                    // reads an edit field through it even while it is masked. Masked, this box
                    // stands in for the field: an edit field of bullets, one per character.
                    Item {
                        id: keyBox

                        readonly property string text: "\u2022".repeat(keyField.text.length)

                        implicitHeight: keyField.implicitHeight
                        Layout.fillWidth: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: page.keyHidden ? qsTr("Gemini API Key") : ""
                        Accessible.ignored: !page.keyHidden

                        AppTextField {
                            id: keyField

                            placeholderText: qsTr("Enter your API key...")
                            // Read by assistive technology only while shown; masked, the box
                            // around it stands in.
                            Accessible.name: page.keyHidden ? "" : qsTr("Gemini API Key")
                            Accessible.ignored: page.keyHidden
                            echoMode: page.keyHidden ? TextInput.Password : TextInput.Normal
                            passwordCharacter: "•"
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                            // Room for the show/hide button.
                            rightPadding: Theme.controlHeight + Theme.spacingXSmall
                            anchors.fill: parent

                            IconButton {
                                anchors.right: parent.right
                                anchors.rightMargin: Theme.spacingTiny
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: page.keyHidden ? "visibility_off" : "visibility"
                                tooltip: page.keyHidden ? qsTr("Show API key") : qsTr("Hide API key")
                                onClicked: {
                                    page.keyHidden = !page.keyHidden
                                    page.fillKey()
                                }
                            }
                        }
                    }
                    Caption {
                        text: qsTr("Stored in the system keyring (Secret Service)")
                    }
                    AppText {
                        text: qsTr("Requests per minute")
                        color: Theme.muted
                        font.pixelSize: Theme.fontSizeLabel
                        Layout.topMargin: Theme.spacingMedium
                    }
                    AppTextField {
                        id: rpmField

                        text: AppState.requestsPerMinute
                        placeholderText: "0"
                        Accessible.name: qsTr("Requests per minute")
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: IntValidator { bottom: 0; top: 100000 }
                        Layout.preferredWidth: 160
                    }
                    Caption {
                        text: qsTr("The most model requests a run sends each minute; 0 means no limit")
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    AppButton {
                        text: qsTr("Save Settings")
                        iconName: "save"
                        variant: "filled"
                        Layout.topMargin: Theme.spacingMedium
                        onClicked: page.save()
                    }
                }
            }
        }
    }
}
