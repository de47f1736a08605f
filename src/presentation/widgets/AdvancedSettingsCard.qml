import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// A faintly bordered box: "JavaScript Rendering", "Lean Page Text" and "List of Items"
// switches ("Follow next pages" with its count under the last when it is on), divider,
// "Concurrency" within the run's bounds.
Rectangle {
    id: card

    property bool useJavaScript: false
    property bool leanPageText: false
    property bool listMode: false
    // In list mode: read the next pages of each listing, up to followNextPages of them.
    property bool followNext: false
    property int followNextPages: 10
    property int concurrency: Concurrency.Default

    // A row that a switch has just shown (it may open below what the page shows).
    signal shown(Item item)

    // Once the page's layouts have placed the row (they do so before the next frame).
    Timer {
        id: revealLater

        property Item item: null

        function show(row) {
            item = row
            restart()
        }

        interval: 50
        onTriggered: card.shown(item)
    }

    implicitHeight: column.implicitHeight + 2 * Theme.spacingMedium
    radius: Theme.cardRadius
    color: "transparent"
    border.color: Theme.white(0.08)

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Theme.spacingMedium
        anchors.leftMargin: Theme.spacingLarge
        anchors.rightMargin: Theme.spacingLarge
        spacing: Theme.spacingSmall

        RowLayout {
            Layout.fillWidth: true

            ColumnLayout {
                spacing: Theme.spacingHair
                Layout.fillWidth: true
                AppText {
                    text: qsTr("JavaScript Rendering")
                    color: "white"
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                Caption {
                    text: qsTr("Enable for heavy React/Vue sites")
                    color: Theme.muted
                    Layout.fillWidth: true
                }
            }
            AppSwitch {
                checked: card.useJavaScript
                Accessible.name: qsTr("JavaScript Rendering")
                onToggled: card.useJavaScript = checked
            }
        }

        RowLayout {
            Layout.fillWidth: true

            ColumnLayout {
                spacing: Theme.spacingHair
                Layout.fillWidth: true
                AppText {
                    text: qsTr("Lean Page Text")
                    color: "white"
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                Caption {
                    text: qsTr("Send only the page's content: fewer tokens")
                    color: Theme.muted
                    Layout.fillWidth: true
                }
            }
            AppSwitch {
                checked: card.leanPageText
                Accessible.name: qsTr("Lean Page Text")
                onToggled: card.leanPageText = checked
            }
        }

        RowLayout {
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    text: "List of Items"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                Text {
                    text: "Each page holds many records: extract them all"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: Theme.muted
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    Layout.fillWidth: true
                }
            }
            AppSwitch {
                checked: card.listMode
                Accessible.name: "List of Items"
                // Loading a saved schema or template sets the mode too: a toggle must not
                // cut the switch loose from it.
                onToggled: {
                    card.listMode = checked
                    checked = Qt.binding(() => card.listMode)
                    if (card.listMode)
                        revealLater.show(followRow)
                }
            }
        }

        RowLayout {
            id: followRow
            visible: card.listMode
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingLarge

            ColumnLayout {
                spacing: Theme.spacingHair
                Layout.fillWidth: true
                AppText {
                    text: qsTr("Follow next pages")
                    color: "white"
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                Caption {
                    text: qsTr("Read the listing's next pages too, on the same site")
                    color: Theme.muted
                    Layout.fillWidth: true
                }
            }
            AppSwitch {
                checked: card.followNext
                Accessible.name: qsTr("Follow next pages")
                onToggled: {
                    card.followNext = checked
                    checked = Qt.binding(() => card.followNext)
                    if (card.followNext)
                        revealLater.show(countRow)
                }
            }
        }

        // How far to follow: under its switch, so Tab reaches it right after turning it on.
        RowLayout {
            id: countRow
            visible: card.listMode && card.followNext
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingLarge
            AppText {
                text: qsTr("Pages after the first, at most")
                color: Theme.muted
                font.pixelSize: Theme.fontSizeLabel
                Layout.fillWidth: true
            }
            SpinBox {
                from: 1
                to: 1000
                editable: true
                value: card.followNextPages
                Accessible.name: qsTr("Next pages to follow")
                Accessible.description: qsTr("at most %1 pages after the first").arg(value)
                FocusRing {}
                onValueModified: card.followNextPages = value
            }
        }

        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.white(0.08)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingTiny
            AppText {
                text: qsTr("Concurrency")
                color: "white"
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.Medium
                Layout.fillWidth: true
            }
            AppText {
                text: card.concurrency
                color: Theme.accent
                font.pixelSize: Theme.fontSizeBody
                font.bold: true
            }
        }
        Slider {
            from: Concurrency.Minimum
            to: Concurrency.Maximum
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: card.concurrency
            Accessible.name: qsTr("Concurrency")
            FocusRing {}
            onMoved: card.concurrency = Math.round(value)
            Layout.fillWidth: true
        }
    }
}
