import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// "About Veltrane": the version, and the parts it is built on with their licences.
AppDialog {
    id: dialog

    // [name, licence, how it is used]
    readonly property var parts: [
        ["Qt 6", qsTr("GNU LGPL v3"), qsTr("Linked dynamically")],
        ["QCoro", qsTr("MIT License"), ""],
        ["QtKeychain", qsTr("BSD 2-Clause License"), ""],
        ["nlohmann/json", qsTr("MIT License"), ""],
        ["Chromium", qsTr("BSD 3-Clause License"),
         qsTr("Run as a separate program to render pages; not part of Veltrane")],
        ["Inter", qsTr("SIL Open Font License 1.1"), ""],
        ["Material Icons", qsTr("Apache License 2.0"), ""]
    ]

    title: qsTr("About Veltrane")
    topPadding: 0

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingSmall

        AppText {
            text: qsTr("Version %1").arg(Qt.application.version)
            color: Theme.accent
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppText {
            text: qsTr("Turns web pages into structured data with Gemini.")
            color: Theme.white(0.75)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
        }
        SectionHeading {
            text: qsTr("Built with")
            Layout.topMargin: Theme.spacingSmall
        }
        Repeater {
            model: dialog.parts

            delegate: ColumnLayout {
                id: component

                required property var modelData

                spacing: 0
                Layout.fillWidth: true

                AppText {
                    text: component.modelData[0] + " — " + component.modelData[1]
                    font.pixelSize: Theme.fontSizeLabel
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Layout.fillWidth: true
                }
                Caption {
                    visible: text !== ""
                    text: component.modelData[2]
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    footer: Item {
        implicitHeight: closeButton.implicitHeight + Theme.spacingXLarge

        AppButton {
            id: closeButton

            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingPage
            text: qsTr("Close")
            variant: "text"
            onClicked: dialog.close()
        }
    }
}
