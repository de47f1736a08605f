import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// One item of the picker: icon, title with an optional "SYSTEM" badge, subtitle, chevron.
// It fades and slides in from the right `enterDelay` ms after it is built.
AbstractButton {
    id: tile

    property string heading
    property string subheading
    property bool system: false
    property string iconName
    property int enterDelay: 0

    text: heading
    Accessible.name: heading
    Accessible.description: system ? qsTr("SYSTEM, %1").arg(subheading) : subheading
    hoverEnabled: true
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    padding: Theme.spacingSnug
    transform: Translate { id: shift }

    FocusRing {}

    background: Rectangle {
        radius: Theme.cardRadius
        color: tile.down ? Qt.lighter(Theme.surface, 1.2)
                         : (tile.hovered ? Qt.lighter(Theme.surface, 1.1) : Theme.surface)
        border.color: Theme.faint
    }

    contentItem: RowLayout {
        spacing: Theme.spacingSnug

        Rectangle {
            width: 40
            height: 40
            radius: 10
            color: Theme.tint(Theme.primary, 0.15)
            Icon {
                anchors.centerIn: parent
                name: tile.iconName
                color: Theme.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingTiny

            RowLayout {
                spacing: Theme.spacingSmall
                Layout.fillWidth: true
                AppText {
                    text: tile.heading
                    Accessible.ignored: true
                    color: "white"
                    font.pixelSize: Theme.fontSizeHeading
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Layout.fillWidth: false
                }
                Badge {
                    visible: tile.system
                    text: qsTr("SYSTEM")
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            Caption {
                text: tile.subheading
                color: Theme.muted
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        Icon {
            name: "chevron_right"
            color: Theme.fainter
        }
    }

    SlideInAnimation {
        target: tile
        shift: shift
        duration: 300
        delay: tile.enterDelay
    }
}
