pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// The fixed sidebar: logo and title, one row per page, the user panel.
Rectangle {
    id: sidebar

    // [{ title, icon }] in page order
    property var entries: []
    property int currentIndex: 0
    property string displayName: qsTr("Guest User")

    signal selected(int index)
    // The user panel's menu.
    signal settingsRequested
    signal aboutRequested

    color: Theme.background
    implicitWidth: 256

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.faint
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacingLarge

        RowLayout {
            spacing: Theme.spacingMedium
            Layout.topMargin: Theme.spacingSmall
            Layout.leftMargin: Theme.spacingSmall
            Layout.bottomMargin: Theme.spacingSmall

            Rectangle {
                width: 40
                height: 40
                radius: 10
                color: Theme.tint(Theme.primary, 0.2)
                Icon {
                    anchors.centerIn: parent
                    name: "auto_awesome"
                    size: 22
                    color: Theme.accent
                }
            }
            AppText {
                text: qsTr("Veltrane")
                color: "white"
                font.pixelSize: Theme.fontSizeLarge
                font.bold: true
            }
        }

        ListView {
            id: list

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Theme.spacingTiny
            boundsBehavior: Flickable.StopAtBounds
            model: sidebar.entries
            // One Tab stop; the arrow keys move between the pages, as in a tab bar.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            currentIndex: sidebar.currentIndex
            highlightFollowsCurrentItem: false
            Accessible.role: Accessible.PageTabList
            Accessible.name: qsTr("Pages")
            onCurrentIndexChanged: {
                if (activeFocus && currentIndex !== sidebar.currentIndex)
                    sidebar.selected(currentIndex)
            }
            Keys.onSpacePressed: sidebar.selected(currentIndex)
            Keys.onReturnPressed: sidebar.selected(currentIndex)

            Connections {
                target: sidebar
                // Keeps the list on the shown page when a shortcut or a click switched it.
                function onCurrentIndexChanged() {
                    list.currentIndex = sidebar.currentIndex
                }
            }

            delegate: ItemDelegate {
                id: row

                required property var modelData
                required property int index
                readonly property bool current: index === sidebar.currentIndex

                width: ListView.view.width
                text: modelData.title
                Accessible.name: modelData.title
                Accessible.role: Accessible.PageTab
                Accessible.selected: current
                leftPadding: Theme.spacingSnug
                // Reached through the list: one Tab stop for the whole sidebar.
                focusPolicy: Qt.NoFocus
                onClicked: sidebar.selected(index)

                FocusRing {
                    shown: list.activeFocus && row.current
                    anchors.margins: 0
                    radiusOffset: 0
                }

                contentItem: RowLayout {
                    spacing: Theme.spacingSnug
                    Icon {
                        name: row.modelData.icon
                        color: row.current ? Theme.accent : Theme.muted
                    }
                    AppText {
                        text: row.modelData.title
                        Accessible.ignored: true
                        color: row.current ? "white" : Theme.muted
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: row.current ? Font.Bold : Font.Normal
                        Layout.fillWidth: true
                    }
                }
                background: Rectangle {
                    implicitHeight: 44
                    radius: 10
                    color: row.current ? Theme.tint(Theme.primary, 0.15)
                                       : (row.hovered ? Theme.white(0.03) : "transparent")
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: userRow.implicitHeight + 20
            radius: Theme.cardRadius
            color: Theme.white(0.03)
            border.color: Theme.faint

            RowLayout {
                id: userRow

                anchors.fill: parent
                anchors.margins: Theme.spacingCompact
                spacing: Theme.spacingCompact

                Rectangle {
                    width: 36
                    height: 36
                    radius: 18
                    color: Theme.primary
                    AppText {
                        anchors.centerIn: parent
                        text: sidebar.displayName.charAt(0)
                        color: "white"
                        font.pixelSize: Theme.fontSizeHeading
                        font.bold: true
                    }
                }
                ColumnLayout {
                    spacing: Theme.spacingHair
                    Layout.fillWidth: true
                    AppText {
                        text: sidebar.displayName
                        color: "white"
                        font.pixelSize: Theme.fontSizeLabel
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    AppText {
                        text: qsTr("Pro Plan")
                        color: Theme.accent
                        font.pixelSize: Theme.fontSizeSmall
                    }
                }
                IconButton {
                    id: moreButton

                    iconName: "more_vert"
                    tooltip: qsTr("More")
                    // The tip would cover the open menu.
                    ToolTip.visible: hovered && !moreMenu.visible
                    onClicked: moreMenu.popup(moreButton, 0, -moreMenu.implicitHeight)

                    AppMenu {
                        id: moreMenu

                        AppMenuItem {
                            text: qsTr("Settings")
                            onTriggered: sidebar.settingsRequested()
                        }
                        AppMenuItem {
                            text: qsTr("About Veltrane")
                            onTriggered: sidebar.aboutRequested()
                        }
                    }
                }
            }
        }
    }
}
