import QtQuick
import Veltrane

// A section's heading: the one way the window draws one, in the accent colour unless told.
AppText {
    color: Theme.accent
    font.pixelSize: Theme.fontSizeHeading
    font.weight: Font.DemiBold
}
