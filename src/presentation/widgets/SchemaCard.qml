import QtQuick
import Veltrane

// A saved schema: always editable and deletable, and usable at once ("Use schema" loads its
// fields and its "List of Items" setting into the scrape page).
LibraryCard {
    useLabel: qsTr("Use schema")
    editTooltip: qsTr("Edit Schema")
    deleteTooltip: qsTr("Delete Schema")
}
