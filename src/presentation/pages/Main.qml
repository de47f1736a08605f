import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veltrane

ApplicationWindow {
    id: window

    property alias scaffold: scaffold

    title: "Veltrane"
    width: 1280
    height: 860
    minimumWidth: 900
    minimumHeight: 600
    visible: true
    color: Theme.background
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    // The controls' colours come from the theme here, and only here.
    Material.theme: Material.Dark
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: "white"

    MainScaffold {
        id: scaffold
        anchors.fill: parent
    }
}
