import QtQuick

// Fades `target` in while its `shift` slides it in from 5 % of its width to the right, both
// linear over `duration` ms, starting `delay` ms after creation. The offset follows the width,
// which a layout may only settle after the animation has begun.
QtObject {
    id: slide

    required property Item target
    required property Translate shift
    property int duration: 200
    property int delay: 0
    property real progress: 0

    readonly property Binding _offset: Binding {
        target: slide.shift
        property: "x"
        value: (1 - slide.progress) * slide.target.width * 0.05
    }
    readonly property Binding _fade: Binding {
        target: slide.target
        property: "opacity"
        value: slide.progress
    }
    readonly property Animation _run: SequentialAnimation {
        running: true
        PauseAnimation { duration: slide.delay }
        NumberAnimation { target: slide; property: "progress"; to: 1; duration: slide.duration }
    }
}
