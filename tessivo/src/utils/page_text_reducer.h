#pragma once

#include <QString>

namespace tessivo {

// Takes out of a page's HTML what can never be data, with a real HTML parser (libxml2), so
// that raw-text elements, comments and broken markup end where a browser ends them.
//
// Drops comments and the elements script (JSON-LD scripts excepted), style, svg, noscript,
// template and canvas, and the contents of iframes. The result is still HTML. (Lean page text,
// the page as compact structured text, is LeanPageText.)
class PageTextReducer {
public:
    static QString reduce(const QString& html);
};

} // namespace tessivo
