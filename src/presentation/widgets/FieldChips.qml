pragma ComponentBehavior: Bound

import QtQuick
import Veltrane

// One small rounded chip per schema field, in the schema's order, flowing onto as many lines
// as they need. With `types` each chip also shows its field's type, smaller, in accent indigo.
// Past `limit` fields a last chip says how many more there are, so a huge schema costs no
// more than a small one.
Flow {
    id: chips

    property var names: []
    property var types: null
    property int limit: 24

    readonly property int hidden: Math.max(0, (names ? names.length : 0) - limit)

    spacing: Theme.spacingXSmall

    Repeater {
        model: chips.hidden > 0 ? chips.names.slice(0, chips.limit) : chips.names

        delegate: Rectangle {
            id: chip

            required property string modelData
            required property int index

            width: row.implicitWidth + 2 * Theme.spacingSmall
            height: row.implicitHeight + 8
            radius: 6
            color: Theme.white(0.05)
            border.color: Theme.white(0.08)

            Row {
                id: row

                anchors.centerIn: parent
                spacing: Theme.spacingXSmall

                AppText {
                    text: chip.modelData
                    color: Theme.white(0.8)
                    font.pixelSize: Theme.fontSizeCaption
                    font.weight: chips.types ? Font.Medium : Font.Normal
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    visible: chips.types !== null
                    text: chips.types ? chips.types[chip.index] : ""
                    color: Theme.accent
                    font.pixelSize: Theme.fontSizeTiny
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Rectangle {
        visible: chips.hidden > 0
        width: more.implicitWidth + 16
        height: more.implicitHeight + 8
        radius: 6
        color: "transparent"
        border.color: Theme.white(0.08)

        Text {
            id: more

            anchors.centerIn: parent
            text: "+ " + chips.hidden + " more"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            color: Theme.muted
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
