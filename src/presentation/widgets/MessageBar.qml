import QtQuick
import QtQuick.Controls
import Veltrane

// The window's transient messages: one at a time, each for `duration` ms; a message
// shown while another is visible waits its turn. A message may offer an action ("Undo"): a
// button beside the text, shown twice as long, that runs it and closes the message.
Item {
    id: bar

    property int duration: 4000
    readonly property string currentText: shown ? label.text : ""
    property bool shown: false
    property var _queue: []

    function show(text, actionText, action) {
        _queue.push({ "text": text, "actionText": actionText || "", "action": action || null })
        if (!shown && !gap.running)
            _next()
    }

    property var _action: null

    function _next() {
        if (_queue.length === 0)
            return
        const next = _queue.shift()
        label.text = next.text
        actionButton.text = next.actionText
        _action = next.action
        shown = true
        timer.restart()
    }

    function _runAction() {
        const action = _action
        _action = null
        timer.stop()
        shown = false
        gap.start()
        if (action)
            action()
    }

    implicitHeight: panel.height + 2 * Theme.spacingLarge
    visible: shown || panel.opacity > 0

    Rectangle {
        id: panel

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacingLarge
        width: Math.min(parent.width - 2 * Theme.spacingLarge,
                        Math.max(label.implicitWidth + 2 * Theme.spacingPage
                                 + (actionButton.visible ? actionButton.implicitWidth + Theme.spacingMedium : 0),
                                 320))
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
            anchors.right: actionButton.visible ? actionButton.left : parent.right
            anchors.leftMargin: Theme.spacingPage
            anchors.rightMargin: actionButton.visible ? Theme.spacingMedium : Theme.spacingPage
            color: "white"
            font.pixelSize: Theme.fontSizeBody
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        AppButton {
            id: actionButton

            visible: text !== "" && bar._action !== null
            compact: true
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingMedium
            onClicked: bar._runAction()
        }
    }

    Timer {
        id: timer
        // A message with an action stays twice as long, time to reach it.
        interval: bar._action ? 2 * bar.duration : bar.duration
        onTriggered: {
            bar.shown = false
            bar._action = null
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
