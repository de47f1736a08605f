import QtQuick
import Veltrane

// One small rounded chip per schema field, in the schema's order, flowing onto as many lines
// as they need. With `types` each chip also shows its field's type, smaller, in accent indigo.
Flow {
    id: chips

    property var names: []
    property var types: null

    spacing: Theme.spacingXSmall

    Repeater {
        model: chips.names

        delegate: Rectangle {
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
                    text: modelData
                    color: Theme.white(0.8)
                    font.pixelSize: Theme.fontSizeCaption
                    font.weight: chips.types ? Font.Medium : Font.Normal
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    visible: chips.types !== null
                    text: chips.types ? chips.types[index] : ""
                    color: Theme.accent
                    font.pixelSize: Theme.fontSizeTiny
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
