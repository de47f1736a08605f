#pragma once

#include <tessivo/json_text.h>

#include <QString>

namespace tessivo {

// The plain-text report of a comprehensive page read that the model is given instead of the
// page's HTML: page information, event content, headings, longer text blocks, links and the
// page's text, with fixed item limits and cut lengths. Values are read loosely: a missing key
// or a null counts as absent.
class PageReport {
public:
    static QString formatComprehensiveData(const Json& map);
    // Appends one list section; writes nothing when items is absent, not a list, or empty.
    static void addElementSection(QString& buffer, const QString& title, const Json* items);
};

} // namespace tessivo
