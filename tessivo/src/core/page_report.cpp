/*
 * Turns the JSON map of a page read into the plain text the model gets. formatComprehensiveData()
 * fixes the order of the sections, and the helpers append theirs to one shared buffer. Lookups go
 * through field() and textOf(), which pass a missing or null value on as "nothing", so that each
 * section can skip it or print a placeholder instead of failing.
 */
#include "core/page_report.h"

#include <optional>

namespace tessivo {

namespace {

// The limits count records; the lengths count QString characters.
constexpr qsizetype eventItemLimit = 10;
constexpr qsizetype sectionLimit = 20;
constexpr qsizetype sectionMinLength = 20;
constexpr qsizetype sectionCutLength = 500;
constexpr qsizetype linkLimit = 50;
constexpr qsizetype pageTextCutLength = 5000;

// The value under key, or nullptr when the map is not a map, or the key is missing or null.
const Json* field(const Json* map, const char* key) {
    // Accepting a null map lets lookups be nested: a missing "attributes" makes the inner call
    // return nullptr, and the outer one for "href" then does the same.
    if (!map || !map->is_object())
        return nullptr;
    const auto found = map->find(key);
    if (found == map->end() || found->is_null())
        return nullptr;
    return &*found;
}

// Nothing means the value is absent; a value that is an empty text still comes back as a text.
std::optional<QString> textOf(const Json* value) {
    if (!value)
        return std::nullopt;
    return plainText(*value);
}

std::optional<QString> recordText(const Json& record) {
    return textOf(field(&record, "text"));
}

bool isNonEmptyList(const Json* value) {
    return value && value->is_array() && !value->empty();
}

// The dots come on top of the length: 600 characters cut at 500 give 503, while exactly 500 stay
// as they are.
QString cut(const QString& text, qsizetype length) {
    return text.size() > length ? text.left(length) + QStringLiteral("...") : text;
}

void addLine(QString& buffer, const QString& line = {}) {
    buffer += line;
    buffer += u'\n';
}

// The first limit records of a list; the limit counts records that are later skipped.
template <typename Visit> void forFirst(const Json& list, qsizetype limit, Visit visit) {
    qsizetype index = 0;
    for (const Json& record : list) {
        if (index++ >= limit)
            break;
        visit(record);
    }
}

void addPageInformation(QString& buffer, const Json& map) {
    addLine(buffer, QStringLiteral("=== PAGE INFORMATION ==="));
    // N/A stands for a missing or null title; an empty one leaves the line blank after its label.
    addLine(buffer, QStringLiteral("Title: ") +
                        textOf(field(&map, "title")).value_or(QStringLiteral("N/A")));
    addLine(buffer,
            QStringLiteral("URL: ") + textOf(field(&map, "url")).value_or(QStringLiteral("N/A")));
    addLine(buffer);
}

void addEventContent(QString& buffer, const Json* eventContent) {
    addLine(buffer, QStringLiteral("=== EVENT CONTENT ==="));
    if (const Json* structuredData = field(eventContent, "structuredData")) {
        addLine(buffer, QStringLiteral("Structured Data:"));
        addLine(buffer, plainText(*structuredData));
        addLine(buffer);
    }
    // The order here is the order in the report. A key that is absent reaches addElementSection()
    // as nullptr, which writes nothing for it.
    const std::pair<const char*, const char*> sections[] = {{"Event Cards", "cards"},
                                                            {"Schedule Items", "schedule"},
                                                            {"Sessions", "sessions"},
                                                            {"Speakers", "speakers"},
                                                            {"Times/Dates", "times"}};
    for (const auto& [title, key] : sections)
        PageReport::addElementSection(buffer, QString::fromLatin1(title), field(eventContent, key));
}

void addHeadings(QString& buffer, const Json* headings) {
    addLine(buffer, QStringLiteral("=== HEADINGS ==="));
    // Expects an object from level to records, so "h1" prints as "H1:". Any other shape leaves the
    // section with its title alone.
    if (headings->is_object()) {
        for (const auto& [level, records] : headings->items()) {
            if (!isNonEmptyList(&records))
                continue;
            // Written before the records are looked at, so a level whose texts are all blank still
            // shows its name.
            addLine(buffer, fromUtf8(level).toUpper() + u':');
            for (const Json& record : records) {
                const auto text = recordText(record);
                // Trimming serves the test only; the text is printed with its own spaces.
                if (text && !text->trimmed().isEmpty())
                    addLine(buffer, QStringLiteral("  - ") + *text);
            }
        }
    }
    addLine(buffer);
}

void addContentSections(QString& buffer, const Json& divs) {
    addLine(buffer, QStringLiteral("=== CONTENT SECTIONS ==="));
    forFirst(divs, sectionLimit, [&buffer](const Json& record) {
        const auto text = recordText(record);
        if (!text)
            return;
        const QString trimmed = text->trimmed();
        // A text of exactly 20 characters is still dropped; 21 is the shortest that is kept.
        if (trimmed.size() <= sectionMinLength)
            return;
        addLine(buffer, QStringLiteral("Section: ") + cut(trimmed, sectionCutLength));
        addLine(buffer, QStringLiteral("---"));
    });
    addLine(buffer);
}

void addLinks(QString& buffer, const Json& links) {
    addLine(buffer, QStringLiteral("=== LINKS ==="));
    forFirst(links, linkLimit, [&buffer](const Json& record) {
        const auto text = recordText(record);
        const auto href = textOf(field(field(&record, "attributes"), "href"));
        // Both parts must be present, but only the text is also tested for being blank.
        if (!text || !href)
            return;
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            addLine(buffer, QStringLiteral("Link: ") + trimmed + QStringLiteral(" -> ") + *href);
    });
    addLine(buffer);
}

} // namespace

QString PageReport::formatComprehensiveData(const Json& map) {
    QString buffer;
    addPageInformation(buffer, map);
    if (const Json* eventContent = field(&map, "eventContent"))
        addEventContent(buffer, eventContent);
    if (const Json* headings = field(&map, "headings"))
        addHeadings(buffer, headings);
    // The helper takes a reference, so the list test must come first: it also rules out nullptr.
    if (const Json* divs = field(&map, "divs"); isNonEmptyList(divs))
        addContentSections(buffer, *divs);
    if (const Json* links = field(&map, "links"); isNonEmptyList(links))
        addLinks(buffer, *links);
    if (const auto bodyText = textOf(field(&map, "bodyText"));
        bodyText && !bodyText->trimmed().isEmpty()) {
        addLine(buffer, QStringLiteral("=== FULL PAGE TEXT ==="));
        // The cut applies to the untrimmed text, so leading blanks use up part of the 5000
        // characters.
        addLine(buffer, cut(*bodyText, pageTextCutLength));
    }
    return buffer;
}

void PageReport::addElementSection(QString& buffer, const QString& title, const Json* items) {
    if (!isNonEmptyList(items))
        return;
    addLine(buffer, title + u':');
    forFirst(*items, eventItemLimit, [&buffer](const Json& record) {
        const auto text = recordText(record);
        if (text && !text->trimmed().isEmpty())
            addLine(buffer, QStringLiteral("  - ") + *text);
    });
    addLine(buffer);
}

} // namespace tessivo
