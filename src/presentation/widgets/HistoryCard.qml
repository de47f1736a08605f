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
    required property bool failed

    signal openDetails
    signal deleteRequested

    MouseArea {
        id: opener

        parent: card
        anchors.fill: parent
        z: -1
        cursorShape: Qt.PointingHandCursor
        // A Tab stop of its own: Enter or Space opens the details.
        activeFocusOnTab: true
        Keys.onReturnPressed: card.openDetails()
        Keys.onEnterPressed: card.openDetails()
        Keys.onSpacePressed: card.openDetails()
        Accessible.role: Accessible.Button
        // What the card shows, read in one go.
        Accessible.name: qsTr("%1, %2, %3").arg(card.url).arg(card.dateText)
                         .arg(card.fieldNames.length === 1 ? qsTr("1 field")
                                                           : qsTr("%1 fields").arg(card.fieldNames.length))
                         + (card.failed ? qsTr(", failed") : "")
        Accessible.onPressAction: card.openDetails()
        onClicked: card.openDetails()
    }

    FocusRing {
        parent: card
        control: card
        shown: opener.activeFocus
        radiusOffset: 3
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
            visible: card.failed
        }
        IconButton {
            iconName: "delete_outline"
            iconSize: 18
            iconColor: Theme.fainter
            tooltip: qsTr("Delete Item")
            Accessible.name: qsTr("Delete Item: %1").arg(card.url)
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
