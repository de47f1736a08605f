import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// "Settings": the Gemini API key. The field is filled from the stored key once it has been
// read, and again whenever the body is redrawn with the field empty; text typed is never
// overwritten. "Save Settings" stores the text exactly as typed. The key never reaches a log,
// the clipboard or the input method's history.
Item {
    id: page

    property bool keyHidden: true
    readonly property var notifier: AppState.apiKey
    readonly property int status: notifier.status

    signal message(string text)

    // Run at every redraw of the body in the data state.
    function fillKey() {
        if (status === AsyncStatus.Data && keyField.text === "" && notifier.hasKey)
            keyField.text = notifier.key
    }

    function save() {
        AppState.requestsPerMinute = parseInt(rpmField.text) || 0
        notifier.save(keyField.text).then(() => page.message("Settings saved successfully"))
    }

    Component.onCompleted: fillKey()

    Connections {
        target: page.notifier
        // A save sets the state to data again: the body is redrawn.
        function onStatusChanged() { page.fillKey() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitleBar {
            title: "Settings"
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
                    x: 24
                    y: 24
                    width: Math.min(scroller.availableWidth - 48, 640)
                    spacing: 12

                    Text {
                        text: "API Configuration"
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeTitle
                        font.bold: true
                    }
                    Text {
                        text: "Enter your Gemini API key to start scraping."
                        color: Theme.muted
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Text {
                        text: "Gemini API Key"
                        color: Theme.muted
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        Layout.topMargin: 12
                    }
                    AppTextField {
                        id: keyField

                        placeholderText: "Enter your API key..."
                        Accessible.name: "Gemini API Key"
                        echoMode: page.keyHidden ? TextInput.Password : TextInput.Normal
                        passwordCharacter: "•"
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        rightPadding: 52
                        Layout.fillWidth: true

                        IconButton {
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: page.keyHidden ? "visibility_off" : "visibility"
                            tooltip: page.keyHidden ? "Show API key" : "Hide API key"
                            onClicked: {
                                page.keyHidden = !page.keyHidden
                                page.fillKey()
                            }
                        }
                    }
                    Text {
                        text: "Stored in the system keyring (Secret Service)"
                        color: Theme.fainter
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                    Text {
                        text: "Requests per minute"
                        color: Theme.muted
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        Layout.topMargin: 12
                    }
                    AppTextField {
                        id: rpmField

                        text: AppState.requestsPerMinute
                        placeholderText: "0"
                        Accessible.name: "Requests per minute"
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: IntValidator { bottom: 0; top: 100000 }
                        Layout.preferredWidth: 160
                    }
                    Text {
                        text: "The most model requests a run sends each minute; 0 means no limit"
                        color: Theme.fainter
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    AppButton {
                        text: "Save Settings"
                        iconName: "save"
                        variant: "filled"
                        Layout.topMargin: 12
                        onClicked: page.save()
                    }
                }
            }
        }
    }
}
