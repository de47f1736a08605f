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
        anchors.leftMargin: 24
        anchors.rightMargin: 16

        Text {
            text: bar.title
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeLarge
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Layout.fillWidth: true
        }
        Row {
            id: actionRow
            spacing: 4
        }
    }
}
