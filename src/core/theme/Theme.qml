pragma Singleton
import QtQuick

// The window's one dark theme: colours, radii, typefaces, the type scale and the spacings
// shared by every screen. Screens take their sizes from here, never as bare numbers.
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

    // The type scale, in pixels.
    readonly property real fontSizeTiny: 10 // badges, type tags
    readonly property real fontSizeSmall: 11
    readonly property real fontSizeCaption: 12
    readonly property real fontSizeLabel: 13
    readonly property real fontSizeBody: 14
    readonly property real fontSizeHeading: 15 // section headings
    readonly property real fontSizeSubtitle: 16 // card titles
    readonly property real fontSizeEmphasis: 18
    readonly property real fontSizeTitle: 20 // dialogs and sheets
    readonly property real fontSizeLarge: 22 // page titles

    // Spacings, margins and paddings, in pixels.
    readonly property int spacingHair: 2
    readonly property int spacingTiny: 4
    readonly property int spacingXSmall: 6
    readonly property int spacingSmall: 8
    readonly property int spacingCompact: 10
    readonly property int spacingMedium: 12
    readonly property int spacingSnug: 14
    readonly property int spacingLarge: 16
    readonly property int spacingXLarge: 20
    readonly property int spacingPage: 24 // a page's and a dialog's margins
    readonly property int spacingSection: 28 // between a page's sections

    // The height of a text field, a type box or a filled button.
    readonly property int controlHeight: 46

    // The shade under a modal dialog, sheet or picker.
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.6)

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
