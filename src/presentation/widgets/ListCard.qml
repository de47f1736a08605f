import QtQuick
import QtQuick.Layouts
import Veltrane

// A library list's card: the surface box with its faint border, entering `enterDelay` ms
// after it is built. Its content is laid out in a column.
Rectangle {
    id: card

    property int enterDelay: 0
    default property alias content: column.data

    implicitHeight: column.implicitHeight + 2 * Theme.spacingLarge
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.faint
    opacity: 0
    transform: Translate { id: shift }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacingCompact
    }

    CardEntrance {
        target: card
        shift: shift
        delay: card.enterDelay
    }
}
