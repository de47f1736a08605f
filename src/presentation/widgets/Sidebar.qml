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
    property string displayName: "Guest User"

    signal selected(int index)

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
        anchors.margins: 16
        spacing: 16

        RowLayout {
            spacing: 12
            Layout.topMargin: 8
            Layout.leftMargin: 8
            Layout.bottomMargin: 8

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
            Text {
                text: "Veltrane"
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.bold: true
            }
        }

        ListView {
            id: list

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: sidebar.entries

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
                leftPadding: 14
                onClicked: sidebar.selected(index)

                contentItem: RowLayout {
                    spacing: 14
                    Icon {
                        name: row.modelData.icon
                        color: row.current ? Theme.accent : Theme.muted
                    }
                    Text {
                        text: row.modelData.title
                        color: row.current ? "white" : Theme.muted
                        font.family: Theme.fontFamily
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
                anchors.margins: 10
                spacing: 10

                Rectangle {
                    width: 36
                    height: 36
                    radius: 18
                    color: Theme.primary
                    Text {
                        anchors.centerIn: parent
                        text: sidebar.displayName.charAt(0)
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        text: sidebar.displayName
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        text: "Pro Plan"
                        color: Theme.accent
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                    }
                }
                IconButton {
                    iconName: "more_vert"
                    tooltip: "More"
                }
            }
        }
    }
}
