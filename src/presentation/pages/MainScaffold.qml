import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// The sidebar and the page area: all five pages are built at once and kept alive; only the
// selected one shows. One message bar serves the whole window.
Item {
    id: scaffold

    property alias currentIndex: pages.currentIndex
    readonly property var entries: [
        { "title": qsTr("New Scrape"), "icon": "add" },
        { "title": qsTr("History"), "icon": "history" },
        { "title": qsTr("Schemas"), "icon": "schema" },
        { "title": qsTr("Templates"), "icon": "dashboard_customize" },
        { "title": qsTr("Settings"), "icon": "settings" }
    ]
    property alias messageBar: messageBar

    function showMessage(text) {
        messageBar.show(text)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            entries: scaffold.entries
            currentIndex: pages.currentIndex
            onSelected: index => pages.currentIndex = index
            Layout.fillHeight: true
        }

        StackLayout {
            id: pages

            currentIndex: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScrapePage {
                objectName: "scrapePage"
                onMessage: text => scaffold.showMessage(text)
            }
            HistoryPage {
                objectName: "historyPage"
                onMessage: text => scaffold.showMessage(text)
            }
            SchemasPage {
                objectName: "schemasPage"
                onMessage: text => scaffold.showMessage(text)
            }
            TemplatesPage {
                objectName: "templatesPage"
                onMessage: text => scaffold.showMessage(text)
            }
            SettingsPage {
                objectName: "settingsPage"
                onMessage: text => scaffold.showMessage(text)
            }
        }
    }

    // What the stores report while reading (for example entries that could not be read).
    Connections {
        target: AppState.history
        function onMessage(text) { scaffold.showMessage(text) }
    }
    Connections {
        target: AppState.savedSchemas
        function onMessage(text) { scaffold.showMessage(text) }
    }
    Connections {
        target: AppState.templates
        function onMessage(text) { scaffold.showMessage(text) }
    }

    MessageBar {
        id: messageBar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 10
    }
}
