import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrane

// "AI Instructions": one multi-line field that grows to three lines, then scrolls.
SectionCard {
    id: section

    property alias text: area.text

    title: qsTr("AI Instructions")

    ScrollView {
        id: scroller

        readonly property real lineHeight: fontMetrics.height

        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(area.contentHeight, lineHeight * 3) + area.topPadding
                                + area.bottomPadding
        clip: true

        FontMetrics {
            id: fontMetrics
            font: area.font
        }

        TextArea {
            id: area

            placeholderText: qsTr("Add context, filter rules, or formatting preferences...")
            Accessible.name: placeholderText
            wrapMode: TextArea.Wrap
            font.pixelSize: Theme.fontSizeBody
            color: "white"
            placeholderTextColor: Theme.fainter
            selectionColor: Theme.primary
            selectByMouse: true
            // Tab moves on, so the keyboard can leave the field; Ctrl+Tab types a tab.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Tab && (event.modifiers & Qt.ControlModifier)) {
                    area.insert(area.cursorPosition, "\t")
                    event.accepted = true
                } else if (event.key === Qt.Key_Tab) {
                    area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    event.accepted = true
                } else if (event.key === Qt.Key_Backtab) {
                    area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    event.accepted = true
                }
            }
            leftPadding: Theme.spacingSnug
            rightPadding: Theme.spacingSnug
            topPadding: Theme.spacingMedium
            bottomPadding: Theme.spacingMedium
            background: Rectangle {
                radius: Theme.fieldRadius
                color: Theme.fieldFill
                border.width: area.activeFocus ? 1.5 : 1
                border.color: area.activeFocus ? Theme.primary : Theme.faint
            }
        }
    }
}
