import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A library entry: an optional "PREDEFINED" badge, the name, the edit and delete buttons when
// allowed, optional instructions (two lines at most), and the fields as name-and-type chips.
// A click on the card itself does nothing.
ListCard {
    id: card

    required property string name
    required property var fieldNames
    required property var fieldTypes
    property string instructions
    property bool predefined: false
    property bool editable: true
    property string editTooltip
    property string deleteTooltip
    // The label of a button that uses the entry at once; none when empty.
    property string useLabel

    signal editRequested
    signal deleteRequested
    signal useRequested

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingSmall

        Badge {
            visible: card.predefined
            text: qsTr("PREDEFINED")
        }
        AppText {
            text: card.name
            color: "white"
            font.pixelSize: Theme.fontSizeSubtitle
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        AppButton {
            visible: card.useLabel !== ""
            enabled: !AppState.scrapingLoading.loading
            text: card.useLabel
            // Said with the entry it uses: the cards' buttons are otherwise all alike.
            Accessible.name: card.useLabel + ": " + card.name
            iconName: "play_arrow"
            variant: "tonal"
            compact: true
            onClicked: card.useRequested()
        }
        IconButton {
            visible: card.editable
            iconName: "edit"
            iconColor: Theme.accent
            iconSize: 18
            tooltip: card.editTooltip
            Accessible.name: card.editTooltip + ": " + card.name
            onClicked: card.editRequested()
        }
        IconButton {
            visible: card.editable
            iconName: "delete_outline"
            iconColor: Theme.danger
            iconSize: 18
            tooltip: card.deleteTooltip
            Accessible.name: card.deleteTooltip + ": " + card.name
            onClicked: card.deleteRequested()
        }
    }

    AppText {
        visible: card.instructions !== ""
        text: card.instructions
        color: Theme.muted
        font.pixelSize: Theme.fontSizeLabel
        font.italic: true
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Layout.fillWidth: true
    }

    FieldChips {
        names: card.fieldNames
        types: card.fieldTypes
        Layout.fillWidth: true
    }
}
