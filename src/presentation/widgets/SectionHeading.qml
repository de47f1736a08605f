import QtQuick
import Veltrane

// A section's heading: the one way the window draws one, in the accent colour unless told.
AppText {
    color: Theme.accent
    Accessible.role: Accessible.Heading
    font.pixelSize: Theme.fontSizeHeading
    font.weight: Font.DemiBold
}
