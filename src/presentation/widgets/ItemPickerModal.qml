pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veltrane

// A searchable list in a bottom sheet; gives the picked item, or nothing when closed.
Drawer {
    id: picker

    property string title
    property var items: []
    property var itemTitle: function (item) { return "" }
    property var itemSubtitle: function (item) { return "" }
    property var isSystemItem: null
    property string icon
    property var filteredItems: []
    property var _onPick: null

    // Opens the picker over `list`; onPick(item) runs only when a tile is tapped.
    function pick(list, onPick) {
        items = list
        _onPick = onPick
        search.text = ""
        filteredItems = items
        open()
    }

    // Keeps the items whose title, or else subtitle, contains the lower-cased query
    // (not trimmed); always from the full list.
    function _filter(query) {
        const needle = query.toLowerCase()
        filteredItems = items.filter(function (item) {
            return itemTitle(item).toLowerCase().includes(needle)
                    || itemSubtitle(item).toLowerCase().includes(needle)
        })
    }

    function _choose(item) {
        const onPick = _onPick
        close()
        if (onPick)
            onPick(item)
    }

    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.7 : 0
    modal: true
    dragMargin: 0
    parent: Overlay.overlay
    // Opens on its search field (taken once it has opened: a drawer that holds the focus
    // while it slides in ignores Escape); closing gives the focus back to where it was.
    onOpened: search.forceActiveFocus()
    onClosed: _onPick = null

    FocusReturn {
        popup: picker
    }

    Overlay.modal: ModalShade {}

    background: Rectangle {
        color: Theme.background
        radius: Theme.sheetRadius
        // Square off the bottom corners.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.sheetRadius
            color: Theme.background
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingXLarge
        anchors.topMargin: Theme.spacingCompact
        spacing: Theme.spacingLarge

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 40
            height: 4
            radius: 2
            color: Theme.white(0.2)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium

            Icon {
                name: picker.icon
                size: 24
                color: Theme.accent
            }
            SectionHeading {
                text: picker.title
                color: "white"
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
                Layout.fillWidth: true
            }
            IconButton {
                iconName: "close"
                tooltip: qsTr("Close")
                onClicked: picker.close()
            }
        }

        AppTextField {
            id: search

            Layout.fillWidth: true
            leadingIcon: "search"
            placeholderText: qsTr("Search %1...").arg(picker.title.toLowerCase())
            background: Rectangle {
                implicitHeight: 48
                radius: Theme.fieldRadius
                color: Theme.white(0.05)
            }
            onTextChanged: picker._filter(text)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppText {
                anchors.centerIn: parent
                visible: picker.filteredItems.length === 0
                text: qsTr("No results found")
                color: Theme.muted
                font.pixelSize: Theme.fontSizeBody
            }

            ListView {
                id: list

                anchors.fill: parent
                clip: true
                spacing: Theme.spacingSmall
                model: picker.filteredItems
                visible: count > 0
                ScrollBar.vertical: ScrollBar {}

                delegate: PickerTile {
                    iconName: picker.icon
                    required property var modelData
                    required property int index

                    width: ListView.view.width
                    heading: picker.itemTitle(modelData) // qmllint disable type
                    subheading: picker.itemSubtitle(modelData) // qmllint disable type
                    system: picker.isSystemItem !== null && picker.isSystemItem(modelData) // qmllint disable type
                    enterDelay: index * 30
                    onClicked: picker._choose(modelData)
                }
            }
        }
    }
}
