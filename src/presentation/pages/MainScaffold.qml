import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// The sidebar and the page area: all five pages are built at once and kept alive; only the
// selected one shows. One message bar serves the whole window, drawn above everything (sheets
// and dialogs included) in a strip that the page area gives up below itself while it shows.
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
    property alias aboutDialog: about

    function showMessage(text, actionText, action) {
        messageBar.show(text, actionText, action)
    }

    // A field of a page that is not shown never keeps the focus: what is typed next would go
    // into it unseen. The focus goes to the shown page instead.
    function _focusShownPage() {
        const focused = scaffold.Window.activeFocusItem
        for (let item = focused; item; item = item.parent) {
            for (let i = 0; i < pages.children.length; ++i) {
                if (pages.children[i] === item && i !== pages.currentIndex) {
                    pages.children[pages.currentIndex].forceActiveFocus(Qt.OtherFocusReason)
                    return
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            entries: scaffold.entries
            currentIndex: pages.currentIndex
            onSelected: index => pages.currentIndex = index
            onSettingsRequested: pages.currentIndex = 4
            onAboutRequested: about.open()
            Layout.fillHeight: true
        }

        StackLayout {
            id: pages

            currentIndex: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            // A message takes its own strip below the page, so it never covers what it
            // speaks of (a failure's reason, a field row, START).
            Layout.bottomMargin: messageBar.shown ? messageBar.implicitHeight : 0
            onCurrentIndexChanged: scaffold._focusShownPage()

            ScrapePage {
                id: scrapePage
                objectName: "scrapePage"
                onMessage: text => scaffold.showMessage(text)
                onOffer: (text, actionText, action) => scaffold.showMessage(text, actionText, action)
                onOpenSettings: {
                    pages.currentIndex = 4
                    settingsPage.focusKey()
                }
            }
            HistoryPage {
                objectName: "historyPage"
                onMessage: text => scaffold.showMessage(text)
                onRunAgain: entry => {
                    scrapePage.loadEntry(entry)
                    pages.currentIndex = 0
                    scrapePage.focusFirstUrl()
                }
            }
            SchemasPage {
                objectName: "schemasPage"
                onMessage: text => scaffold.showMessage(text)
                onUseSchema: schema => {
                    scrapePage.useSchema(schema)
                    pages.currentIndex = 0
                    scrapePage.focusFirstUrl()
                }
            }
            TemplatesPage {
                objectName: "templatesPage"
                onMessage: text => scaffold.showMessage(text)
                onUseTemplate: template => {
                    scrapePage.useTemplate(template)
                    pages.currentIndex = 0
                    scrapePage.focusFirstUrl()
                }
            }
            SettingsPage {
                id: settingsPage
                objectName: "settingsPage"
                onMessage: text => scaffold.showMessage(text)
            }
        }
    }

    // Ctrl+1 to Ctrl+5 show the five pages, in the sidebar's order.
    Shortcut {
        sequence: "Ctrl+1"
        onActivated: pages.currentIndex = 0
    }
    Shortcut {
        sequence: "Ctrl+2"
        onActivated: pages.currentIndex = 1
    }
    Shortcut {
        sequence: "Ctrl+3"
        onActivated: pages.currentIndex = 2
    }
    Shortcut {
        sequence: "Ctrl+4"
        onActivated: pages.currentIndex = 3
    }
    Shortcut {
        sequence: "Ctrl+5"
        onActivated: pages.currentIndex = 4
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

    AboutDialog {
        id: about
    }

    // In the window's overlay, above the popups there, placed over the page area.
    MessageBar {
        id: messageBar

        readonly property point origin: {
            scaffold.width; scaffold.height; pages.x
            return pages.mapToItem(parent, 0, 0)
        }

        // The scaffold's overlay, not the bar's own: the bar has no window until it is placed.
        parent: scaffold.Overlay.overlay
        z: 1000
        x: origin.x
        width: pages.width
        y: origin.y + pages.height + pages.Layout.bottomMargin - height
    }
}
