pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A horizontal strip: "Browse All", then a chip for each of the first five templates.
Flickable {
    id: bar

    property alias model: chips.model
    property string selectedTemplateId

    // The chip's row in the template list.
    signal load(int row)
    signal browse

    implicitHeight: strip.implicitHeight
    contentWidth: strip.implicitWidth
    contentHeight: strip.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: strip

        spacing: Theme.spacingSmall

        AppButton {
            text: qsTr("Browse All")
            iconName: "grid_view"
            variant: "outlined"
            compact: true
            onClicked: bar.browse()
        }

        Repeater {
            id: chips

            delegate: AbstractButton {
                id: chip

                required property int index
                required property string entryId
                required property string name
                readonly property bool selected: entryId === bar.selectedTemplateId

                // Rows past the fifth take no space in the strip.
                visible: index < 5
                text: name
                Accessible.name: name
                Accessible.role: Accessible.Button
                Accessible.checkable: true
                Accessible.checked: selected
                hoverEnabled: true
                leftPadding: Theme.spacingSnug
                rightPadding: Theme.spacingSnug
                topPadding: Theme.spacingXSmall
                bottomPadding: Theme.spacingXSmall
                onClicked: bar.load(index)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                FocusRing {}

                contentItem: AppText {
                    text: chip.name
                    Accessible.ignored: true
                    color: chip.selected ? Theme.accent : Theme.muted
                    font.pixelSize: Theme.fontSizeLabel
                    font.bold: chip.selected
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 32
                    radius: 8
                    color: chip.selected ? Theme.tint(Theme.accent, 0.15)
                                         : (chip.hovered ? Theme.white(0.05) : "transparent")
                    border.color: chip.selected ? Theme.tint(Theme.accent, 0.5) : Theme.white(0.12)
                }
            }
        }
    }
}
