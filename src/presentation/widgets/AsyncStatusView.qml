import QtQuick
import QtQuick.Controls
import Veltrane

// What a page shows while its notifier is not holding data: a centred spinner while loading,
// the centred "Error: " and the failure's text on error, nothing otherwise.
Item {
    id: view

    required property AsyncNotifier notifier

    BusyIndicator {
        anchors.centerIn: parent
        visible: view.notifier.status === AsyncStatus.Loading
        running: visible
        Accessible.name: qsTr("Loading")
    }

    AppText {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * Theme.spacingPage)
        visible: view.notifier.status === AsyncStatus.Error
        text: qsTr("Error: %1").arg(view.notifier.errorText)
        color: Theme.white(0.8)
        font.pixelSize: Theme.fontSizeBody
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
