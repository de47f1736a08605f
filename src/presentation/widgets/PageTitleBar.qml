import QtQuick
import QtQuick.Layouts
import Veltrane

// A page's top bar: the title at the start, optional actions at the end.
Rectangle {
    id: bar

    property string title
    default property alias actions: actionRow.data

    color: Theme.background
    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingPage
        anchors.rightMargin: Theme.spacingLarge

        PageTitle {
            text: bar.title
            Layout.fillWidth: true
        }
        Row {
            id: actionRow
            spacing: Theme.spacingTiny
        }
    }
}
