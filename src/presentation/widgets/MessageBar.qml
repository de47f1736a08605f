import QtQuick
import QtQuick.Controls
import Veltrane

// The window's transient messages: one at a time, each for `duration` ms; a message
// shown while another is visible waits its turn.
Item {
    id: bar

    property int duration: 4000
    readonly property string currentText: shown ? label.text : ""
    property bool shown: false
    property var _queue: []

    function show(text) {
        _queue.push(text)
        if (!shown && !gap.running)
            _next()
    }

    function _next() {
        if (_queue.length === 0)
            return
        label.text = _queue.shift()
        shown = true
        timer.restart()
    }

    implicitHeight: panel.height + 2 * Theme.spacingLarge
    visible: shown || panel.opacity > 0

    Rectangle {
        id: panel

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacingLarge
        width: Math.min(parent.width - 2 * Theme.spacingLarge, Math.max(label.implicitWidth + 2 * Theme.spacingPage, 320))
        height: label.implicitHeight + 28
        radius: 8
        color: "#334155"
        border.color: Theme.white(0.08)
        opacity: bar.shown ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 150
            }
        }

        AppText {
            id: label

            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: Theme.spacingPage
            color: "white"
            font.pixelSize: Theme.fontSizeBody
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    Timer {
        id: timer
        interval: bar.duration
        onTriggered: {
            bar.shown = false
            gap.start()
        }
    }

    // The next message waits until the previous one has faded out.
    Timer {
        id: gap
        interval: 200
        onTriggered: bar._next()
    }
}
