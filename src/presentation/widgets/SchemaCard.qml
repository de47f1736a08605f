import QtQuick
import Veltrane

// A saved schema: always editable and deletable.
LibraryCard {
    editTooltip: qsTr("Edit Schema")
    deleteTooltip: qsTr("Delete Schema")
}
