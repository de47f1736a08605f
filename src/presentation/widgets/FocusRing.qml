import QtQuick
import Veltrane

// The keyboard focus drawn around `control` (its parent unless told): an accent ring just
// outside it, shown only when focus came from the keyboard.
Rectangle {
    property Item control: parent
    property real radiusOffset: 2
    // Controls know how focus came; other items show the ring whenever they have focus.
    property bool shown: control ? control.visualFocus === true : false // qmllint disable type

    anchors.fill: control
    anchors.margins: -3
    z: 100
    radius: radiusOffset + (!control ? 0
                            : control.background && control.background.radius !== undefined // qmllint disable type
                              ? control.background.radius
                              : control.radius !== undefined ? control.radius : Theme.buttonRadius)
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: shown
    Accessible.ignored: true
}
