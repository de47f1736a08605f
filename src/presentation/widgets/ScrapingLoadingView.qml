import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A centred spinner with its message; with several pages, how many are done and a bar; a
// "Stop" button under them.
// Enters with a 300 ms fade while growing from 90 %.
Item {
    id: view

    property string message
    property int pagesDone: 0
    property int pagesTotal: 0
    readonly property string progressText: qsTr("%1 of %2 pages done").arg(pagesDone).arg(pagesTotal)

    signal stop

    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        width: Math.min(parent.width, 360)
        spacing: Theme.spacingLarge

        BusyIndicator {
            running: view.visible
            Layout.alignment: Qt.AlignHCenter
        }
        AppText {
            text: view.message
            color: Theme.muted
            font.pixelSize: Theme.fontSizeBody
            Layout.alignment: Qt.AlignHCenter
        }
        AppText {
            visible: view.pagesTotal > 1
            text: view.progressText
            // The progress bar below reads it out.
            Accessible.ignored: true
            color: Theme.fainter
            font.pixelSize: Theme.fontSizeLabel
            Layout.alignment: Qt.AlignHCenter
        }
        ProgressBar {
            visible: view.pagesTotal > 1
            Accessible.name: view.progressText
            from: 0
            to: Math.max(1, view.pagesTotal)
            value: view.pagesDone
            Layout.fillWidth: true
        }
        AppButton {
            text: qsTr("Stop")
            iconName: "stop"
            variant: "outlined"
            compact: true
            onClicked: view.stop()
            Layout.alignment: Qt.AlignHCenter
        }
    }

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: 300
    }
    NumberAnimation on scale {
        from: 0.9
        to: 1
        duration: 300
    }
}
