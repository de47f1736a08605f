import QtQuick
import Veltrane

// A template: a predefined one carries the badge and can be neither edited nor deleted. Any
// template can be used at once ("Use template" loads it into the scrape page).
LibraryCard {
    required property string customInstructions
    required property bool isPredefined

    instructions: customInstructions
    predefined: isPredefined
    editable: !isPredefined
    editTooltip: qsTr("Edit Template")
    deleteTooltip: qsTr("Delete Template")
    useLabel: qsTr("Use template")
}
