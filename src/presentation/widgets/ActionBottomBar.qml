import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veltrane

// The page's primary action, a full-width filled button fixed under its scrolling content.
Rectangle {
    id: bar

    property string label
    property bool isLoading: false
    // False when the page gives no action to run.
    property bool hasAction: true

    signal pressed

    function takeFocus() {
        button.forceActiveFocus(Qt.TabFocusReason)
    }

    color: Theme.background
    implicitHeight: button.implicitHeight + 2 * Theme.spacingLarge

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.faint
    }

    AppButton {
        id: button

        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        variant: "filled"
        text: bar.label.toUpperCase()
        font.bold: true
        enabled: !bar.isLoading && bar.hasAction
        contentItem: Item {
            implicitHeight: 20
            AppText {
                anchors.centerIn: parent
                visible: !bar.isLoading
                text: button.text
                font: button.font
                Accessible.ignored: true
                color: "white"
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: bar.isLoading
                running: bar.isLoading
                width: 28
                height: 28
                padding: 0
                Material.accent: "white"
            }
        }
        onClicked: bar.pressed()
    }
}
