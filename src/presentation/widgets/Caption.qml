import QtQuick
import Veltrane

// A small secondary line under or beside what it describes.
AppText {
    color: Theme.fainter
    font.pixelSize: Theme.fontSizeCaption
}
