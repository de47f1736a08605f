pragma Singleton
import QtQuick

// The window's one dark theme: colours, radii and typefaces shared by every screen.
QtObject {
    readonly property color primary: "#6366F1"
    readonly property color accent: "#818CF8"
    readonly property color background: "#0F172A"
    readonly property color surface: "#1E293B"
    readonly property color danger: "#F87171"

    readonly property int cardRadius: 12
    readonly property int fieldRadius: 8
    readonly property int buttonRadius: 8
    readonly property int sheetRadius: 20

    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: "Material Icons"

    readonly property real fontSizeSmall: 11
    readonly property real fontSizeBody: 14
    readonly property real fontSizeTitle: 20
    readonly property real fontSizeLarge: 22

    // Translucent whites for borders, fills and secondary text.
    function white(opacity) {
        return Qt.rgba(1, 1, 1, opacity)
    }
    function tint(colour, opacity) {
        return Qt.rgba(colour.r, colour.g, colour.b, opacity)
    }

    readonly property color faint: white(0.05)
    readonly property color fieldFill: white(0.03)
    readonly property color muted: white(0.6)
    readonly property color fainter: white(0.4)
}
