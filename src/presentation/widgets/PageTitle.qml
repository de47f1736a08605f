import QtQuick
import Veltrane

// The title of a page, a sheet or a dialog, named as a heading to assistive technology.
AppText {
    font.pixelSize: Theme.fontSizeLarge
    font.weight: Font.DemiBold
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
