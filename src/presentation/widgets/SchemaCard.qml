import QtQuick
import Veltrane

// A saved schema: always editable and deletable.
LibraryCard {
    editTooltip: "Edit Schema"
    deleteTooltip: "Delete Schema"
}
