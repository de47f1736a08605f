import QtQuick
import Veltrane

// The shade a modal dialog, sheet or picker lays over the window.
Rectangle {
    color: Theme.scrim
}
