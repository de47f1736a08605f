import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// One extraction of the history: its URL on one line, a "failed" chip when it gave no data, the
// delete button, the date, and the schema's field names as chips. A click anywhere but on the
// delete button opens the details.
ListCard {
    id: card

    required property string url
    required property string dateText
    required property var fieldNames
    required property string resultData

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
        spacing: Theme.spacingSmall

        AppText {
            text: card.url
            color: "white"
            font.pixelSize: Theme.fontSizeSubtitle
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        FailedChip {
            visible: card.resultData === "null"
        }
        IconButton {
            iconName: "delete_outline"
            iconSize: 18
            iconColor: Theme.fainter
            tooltip: qsTr("Delete Item")
            onClicked: card.deleteRequested()
        }
        Caption {
            text: card.dateText
        }
    }

    FieldChips {
        names: card.fieldNames
        Layout.fillWidth: true
    }
}
