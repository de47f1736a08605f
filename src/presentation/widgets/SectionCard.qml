import QtQuick
import QtQuick.Layouts
import Veltrane

// A titled block: heading row (title, optional actions at the far end), then the content.
ColumnLayout {
    id: card

    property string title
    default property alias content: body.data
    property alias actions: actionRow.data

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        Layout.minimumHeight: 32

        Text {
            text: card.title
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        Row {
            id: actionRow
            spacing: 4
            visible: children.length > 0
        }
    }

    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 8
    }
}
