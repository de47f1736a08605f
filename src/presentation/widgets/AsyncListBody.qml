import QtQuick
import QtQuick.Controls
import Veltrane

// The body of a library page over a list notifier: a spinner while loading, "Error: " and the
// failure's text on error, the empty state for an empty list, else the cards. Only the cards
// in view are built.
Item {
    id: body

    required property ListNotifier notifier
    property string emptyIcon
    property string emptyTitle
    property string emptyMessage
    property Component card
    readonly property alias list: list

    readonly property int status: notifier.status

    AsyncStatusView {
        anchors.fill: parent
        notifier: body.notifier
    }

    EmptyStateView {
        anchors.fill: parent
        visible: body.status === AsyncStatus.Data && body.notifier.count === 0
        icon: body.emptyIcon
        title: body.emptyTitle
        message: body.emptyMessage
    }

    ListView {
        id: list

        anchors.fill: parent
        visible: body.status === AsyncStatus.Data && count > 0
        topMargin: Theme.spacingSmall
        bottomMargin: Theme.spacingPage
        spacing: Theme.spacingMedium
        clip: true
        model: body.notifier.model
        delegate: body.card
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
    }
}
