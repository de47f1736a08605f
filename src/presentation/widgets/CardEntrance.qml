import QtQuick

// A list card's entrance: `delay` ms after the card is built it fades in while sliding up
// from a tenth of its height below, both linear over 300 ms. Until then it stays transparent.
QtObject {
    id: entrance

    required property Item target
    required property Translate shift
    property int delay: 0
    property real progress: 0

    readonly property Binding _offset: Binding {
        target: entrance.shift
        property: "y"
        value: (1 - entrance.progress) * entrance.target.height * 0.1
    }
    readonly property Binding _fade: Binding {
        target: entrance.target
        property: "opacity"
        value: entrance.progress
    }
    readonly property Animation _run: SequentialAnimation {
        running: true
        PauseAnimation { duration: Math.max(0, entrance.delay) }
        NumberAnimation { target: entrance; property: "progress"; to: 1; duration: 300 }
    }
}
