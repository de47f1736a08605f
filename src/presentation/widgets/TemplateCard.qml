import QtQuick
import Veltrane

// A template: a predefined one carries the badge and can be neither edited nor deleted.
LibraryCard {
    required property string customInstructions
    required property bool isPredefined

    instructions: customInstructions
    predefined: isPredefined
    editable: !isPredefined
    editTooltip: qsTr("Edit Template")
    deleteTooltip: qsTr("Delete Template")
}
