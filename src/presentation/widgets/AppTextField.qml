import QtQuick
import QtQuick.Controls
import Veltrane

// A filled text field with the theme's borders: faint when idle, primary indigo when focused;
// its hint is also its accessible name.
TextField {
    id: field

    property string leadingIcon
    // Drawn with the danger colour: its content was refused.
    property bool invalid: false

    font.pixelSize: Theme.fontSizeBody
    color: readOnly ? Theme.muted : "white"
    placeholderTextColor: Theme.fainter
    selectionColor: Theme.primary
    leftPadding: leadingIcon !== "" ? Theme.spacingSnug + 30 : Theme.spacingSnug
    rightPadding: Theme.spacingSnug
    topPadding: Theme.spacingMedium
    bottomPadding: Theme.spacingMedium
    Accessible.name: placeholderText
    selectByMouse: true

    background: Rectangle {
        implicitHeight: Theme.controlHeight
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        // A read-only field shows the focus too: the keyboard still stops on it.
        border.width: field.activeFocus || field.invalid ? 1.5 : (field.enabled ? 1 : 0)
        border.color: field.activeFocus ? Theme.primary : (field.invalid ? Theme.danger : Theme.faint)
    }

    Icon {
        visible: field.leadingIcon !== ""
        name: field.leadingIcon
        color: Theme.fainter
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacingSnug
        anchors.verticalCenter: parent.verticalCenter
    }
}
