import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A modal sheet rising from the window's bottom edge, on the background colour with rounded
// top corners. It opens at `initialFraction` of the window's height; its grip and header drag
// it between `minFraction` and `maxFraction`. A click outside, Escape or the X close it.
Popup {
    id: sheet

    property string title
    property real initialFraction: 0.7
    property real minFraction: 0.5
    property real maxFraction: 0.9
    property real fraction: initialFraction
    property bool divider: false
    default property alias content: body.data

    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height * fraction : 0
    y: parent ? parent.height - height : 0
    padding: 0
    // The sheet takes the keyboard focus, so Escape closes it, and gives it back on closing.
    focus: true
    onAboutToShow: fraction = initialFraction
    onOpened: {
        if (!contentItem.activeFocus)
            contentItem.forceActiveFocus()
    }

    FocusReturn {
        popup: sheet
    }

    Overlay.modal: ModalShade {}

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    background: Rectangle {
        color: Theme.background
        radius: Theme.sheetRadius
        border.color: Theme.faint
        // Square off the bottom corners.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.sheetRadius
            color: Theme.background
        }
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0
        // Read as a dialog named by its title.
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title

        Item {
            id: grip

            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 22

            // Dragging the grip or the title resizes the sheet within its bounds.
            MouseArea {
                property real startY
                property real startFraction

                anchors.fill: parent
                cursorShape: Qt.SizeVerCursor
                onPressed: mouse => {
                    startY = mapToItem(null, mouse.x, mouse.y).y
                    startFraction = sheet.fraction
                }
                onPositionChanged: mouse => {
                    const moved = mapToItem(null, mouse.x, mouse.y).y - startY
                    const wanted = startFraction - moved / sheet.parent.height
                    sheet.fraction = Math.max(sheet.minFraction, Math.min(sheet.maxFraction, wanted))
                }
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: Theme.spacingCompact
                width: 40
                height: 4
                radius: 2
                color: Theme.white(0.2)
            }

            RowLayout {
                id: header

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: Theme.spacingPage
                anchors.rightMargin: Theme.spacingMedium

                PageTitle {
                    text: sheet.title
                    font.weight: Font.Bold
                    Layout.fillWidth: true
                }
                IconButton {
                    iconName: "close"
                    tooltip: qsTr("Close")
                    onClicked: sheet.close()
                }
            }
        }

        Rectangle {
            visible: sheet.divider
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            implicitHeight: 1
            color: Theme.faint
        }

        Item {
            id: body

            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
