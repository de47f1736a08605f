#pragma once

#include <QString>

namespace tessivo {

// Takes out of a page's HTML what can never be data, with a real HTML parser (libxml2), so
// that raw-text elements, comments and broken markup end where a browser ends them.
//
// Both modes drop comments and the elements script (JSON-LD scripts excepted), style, svg,
// noscript, template and canvas, and the contents of iframes. Lean mode goes further: the head
// keeps only its title, description and Open Graph metas and canonical link; attributes stay
// only where they carry data; white space is collapsed and elements left empty are dropped.
// The result is still HTML.
class PageTextReducer {
public:
    enum class Mode { nonContentRemoved, lean };

    // data-* values longer than this are configuration, not data, and are dropped in lean mode.
    static constexpr int maxDataAttributeLength = 100;

    static QString reduce(const QString& html, Mode mode);
};

} // namespace tessivo
