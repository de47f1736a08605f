import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// One extraction of the history: its URL on one line, the delete button, the date, and the
// schema's field names as chips. A click anywhere but on the delete button opens the details.
ListCard {
    id: card

    required property string url
    required property string dateText
    required property var fieldNames

    signal openDetails
    signal deleteRequested

    MouseArea {
        parent: card
        anchors.fill: parent
        z: -1
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: card.url
        Accessible.onPressAction: card.openDetails()
        onClicked: card.openDetails()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Text {
            text: card.url
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        IconButton {
            iconName: "delete_outline"
            iconSize: 18
            iconColor: Theme.fainter
            tooltip: "Delete Item"
            onClicked: card.deleteRequested()
        }
        Text {
            text: card.dateText
            color: Theme.fainter
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }

    FieldChips {
        names: card.fieldNames
        Layout.fillWidth: true
    }
}
