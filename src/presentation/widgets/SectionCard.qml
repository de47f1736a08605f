import QtQuick
import QtQuick.Layouts
import Veltrane

// A titled block: heading row (title, optional actions at the far end), then the content.
ColumnLayout {
    id: card

    property string title
    default property alias content: body.data
    property alias actions: actionRow.data

    spacing: Theme.spacingMedium

    RowLayout {
        Layout.fillWidth: true
        Layout.minimumHeight: 32

        SectionHeading {
            text: card.title
            Layout.fillWidth: true
        }
        Row {
            id: actionRow
            spacing: Theme.spacingTiny
            visible: children.length > 0
        }
    }

    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: Theme.spacingSmall
    }
}
