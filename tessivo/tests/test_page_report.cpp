/*
 * Compares the whole report text that PageReport builds from a JSON map of a page, so a changed
 * label, blank line, cut or order fails a test. Small builders make element records and add a
 * fixed title and url, which lets most table rows state just the part under test. Each row is held
 * as JSON text and parsed again before formatting, while further tests call the formatter or its
 * section helper directly.
 */
#include "core/page_report.h"

#include <QTest>

using namespace tessivo;

namespace {

// The attributes default to an empty object, so a record made from text alone has no href and
// gives no line in the link section.
Json record(const QString& text, Json attributes = Json::object()) {
    return {{"text", text.toStdString()},
            {"html", ""},
            {"attributes", std::move(attributes)},
            {"tagName", "div"}};
}

// The records are identical, so a limit test can fill the counted places with them and then append
// a different record that must not appear.
Json records(int count, const QString& text) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(record(text));
    return list;
}

// Ends the last line as well, so a closing empty string yields a blank line: {"a", ""} becomes
// "a\n\n".
QString lines(const QStringList& list) {
    return list.join(u'\n') + u'\n';
}

// Must match the title and url that withPage() sets; the empty last string is the blank line
// between this section and the next.
const QString pageInformation =
    lines({QStringLiteral("=== PAGE INFORMATION ==="), QStringLiteral("Title: T"),
           QStringLiteral("URL: u"), QString()});

// update() overwrites, so a map with its own title or url would replace the defaults and no longer
// match pageInformation.
Json withPage(Json map) {
    Json page = {{"title", "T"}, {"url", "u"}};
    page.update(map);
    return page;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestPageReport : public QObject {
    Q_OBJECT

private slots:
    void report_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("expected");

        // Lengths on both sides of the limits: a section needs more than 20 characters and keeps
        // 500, a body keeps 5000.
        const QString a20(20, u'a');
        const QString a21(21, u'a');
        const QString a500(500, u'a');
        const QString b5000(5000, u'b');

        QTest::newRow("title and url only")
            << QByteArray(R"({"title": "T", "url": "u"})") << pageInformation;
        QTest::newRow("null title, absent url")
            << QByteArray(R"({"title": null})")
            << lines({"=== PAGE INFORMATION ===", "Title: N/A", "URL: N/A", ""});
        // An empty title is still a value and is written as it is, while a null or absent one
        // becomes N/A.
        QTest::newRow("empty title")
            << QByteArray(R"({"title": ""})")
            << lines({"=== PAGE INFORMATION ===", "Title: ", "URL: N/A", ""});
        QTest::newRow("not a map")
            << QByteArray("[1]")
            << lines({"=== PAGE INFORMATION ===", "Title: N/A", "URL: N/A", ""});

        QTest::newRow("body of 5001 is cut")
            << QByteArray(
                   compactJson(withPage({{"bodyText", (b5000 + u'c').toStdString()}})).toUtf8())
            << pageInformation + lines({"=== FULL PAGE TEXT ===", b5000 + "..."});
        QTest::newRow("body of 5000 is whole")
            << QByteArray(compactJson(withPage({{"bodyText", b5000.toStdString()}})).toUtf8())
            << pageInformation + lines({"=== FULL PAGE TEXT ===", b5000});
        // Blankness is judged apart from what is written: this body keeps its spaces, yet the one
        // below, all white space, gives no section.
        QTest::newRow("body written untrimmed")
            << QByteArray(R"({"title": "T", "url": "u", "bodyText": "  x  "})")
            << pageInformation + lines({"=== FULL PAGE TEXT ===", "  x  "});
        QTest::newRow("blank body")
            << QByteArray(R"({"title": "T", "url": "u", "bodyText": " \n "})") << pageInformation;

        // Trimming comes before measuring: the first text has 502 characters, 501 once trimmed, so
        // 500 letters and the dots remain. Cutting first would leave 499 letters. The last three
        // records give no line: 20 characters is too short, and the others have no text.
        Json divs = Json::array({record(u' ' + a500 + u'x'), record(a21), record(a20),
                                 record(QString()), Json{{"html", "no text"}}});
        QTest::newRow("content sections")
            << QByteArray(compactJson(withPage({{"divs", divs}})).toUtf8())
            << pageInformation + lines({"=== CONTENT SECTIONS ===", "Section: " + a500 + "...",
                                        "---", "Section: " + a21, "---", ""});
        // The 20 short records use up the places, so the valid 21st is never written. The heading
        // still appears because the list is not empty.
        Json manyDivs = records(20, a20);
        manyDivs.push_back(record(a21));
        QTest::newRow("section limit counts skipped records")
            << QByteArray(compactJson(withPage({{"divs", manyDivs}})).toUtf8())
            << pageInformation + lines({"=== CONTENT SECTIONS ===", ""});
        QTest::newRow("empty divs")
            << QByteArray(R"({"title": "T", "url": "u", "divs": []})") << pageInformation;

        // Fifty records without an href fill the limit, so the ten good links after them are left
        // out.
        Json links = records(50, QStringLiteral("no href"));
        for (int i = 0; i < 10; ++i)
            links.push_back(record(QStringLiteral("late"), {{"href", "/late"}}));
        QTest::newRow("link limit counts skipped records")
            << QByteArray(compactJson(withPage({{"links", links}})).toUtf8())
            << pageInformation + lines({"=== LINKS ===", ""});
        // Link text is trimmed, and a record needs both an href and text that is not blank.
        const Json someLinks = Json::array({record(QStringLiteral(" Home "), {{"href", "/"}}),
                                            record(QStringLiteral("No href")),
                                            record(QStringLiteral(" "), {{"href", "/blank"}})});
        QTest::newRow("links") << QByteArray(compactJson(withPage({{"links", someLinks}})).toUtf8())
                               << pageInformation + lines({"=== LINKS ===", "Link: Home -> /", ""});

        // Unlike link text, heading text is written untrimmed, hence the extra spaces around Main.
        // The blank record and the empty h2 list leave no trace.
        const Json headings = {
            {"h1", Json::array({record(QStringLiteral(" Main ")), record(QStringLiteral("  "))})},
            {"h2", Json::array()},
            {"h3", Json::array({record(QStringLiteral("Sub"))})}};
        QTest::newRow("headings")
            << QByteArray(compactJson(withPage({{"headings", headings}})).toUtf8())
            << pageInformation +
                   lines({"=== HEADINGS ===", "H1:", "  -  Main ", "H3:", "  - Sub", ""});
        QTest::newRow("empty heading lists")
            << QByteArray(R"({"title": "T", "url": "u", "headings": {"h1": [], "h2": []}})")
            << pageInformation + lines({"=== HEADINGS ===", ""});

        // A label depends on the list having records, not on their text: speakers holds one blank
        // record and keeps its label, the empty schedule has none. Of 12 cards, 10 are written.
        // The structured data keeps type before name, so key order has to survive serializing and
        // parsing.
        const Json events = {
            {"cards", records(12, QStringLiteral("card"))},
            {"schedule", Json::array()},
            {"speakers", Json::array({record(QStringLiteral(" "))})},
            {"structuredData", Json::parse(R"([{"type": "Event", "name": "Conference"}])")}};
        QStringList eventLines{"=== EVENT CONTENT ===", "Structured Data:",
                               "[{type: Event, name: Conference}]", "", "Event Cards:"};
        for (int i = 0; i < 10; ++i)
            eventLines << QStringLiteral("  - card");
        eventLines << QString() << QStringLiteral("Speakers:") << QString();
        QTest::newRow("event content")
            << QByteArray(compactJson(withPage({{"eventContent", events}})).toUtf8())
            << pageInformation + lines(eventLines);
        // Empty structured data is still written, as [], where an empty element list would be left
        // out.
        QTest::newRow("empty structured data")
            << QByteArray(R"({"title": "T", "url": "u", "eventContent": {"structuredData": []}})")
            << pageInformation + lines({"=== EVENT CONTENT ===", "Structured Data:", "[]", ""});
    }

    void report() {
        QFETCH(QByteArray, map);
        QFETCH(QString, expected);
        QCOMPARE(PageReport::formatComprehensiveData(Json::parse(map.toStdString())), expected);
    }

    // The keys are given in another order than the expected sections, so the order must come from
    // the formatter, not from the map.
    void sectionsInOrder() {
        const Json map = Json::parse(R"({
            "bodyText": "Body", "links": [{"text": "L", "attributes": {"href": "/l"}}],
            "divs": [{"text": "a div with more than twenty characters"}],
            "headings": {"h1": [{"text": "H"}]},
            "eventContent": {"times": [{"text": "Monday"}]},
            "url": "u", "title": "T"})");
        QCOMPARE(
            PageReport::formatComprehensiveData(map),
            pageInformation +
                lines({"=== EVENT CONTENT ===", "Times/Dates:", "  - Monday", "",
                       "=== HEADINGS ===", "H1:", "  - H", "", "=== CONTENT SECTIONS ===",
                       "Section: a div with more than twenty characters", "---", "",
                       "=== LINKS ===", "Link: L -> /l", "", "=== FULL PAGE TEXT ===", "Body"}));
    }

    // The buffer starts with text, so clearing it would show up as surely as appending a title.
    void elementSectionWritesNothingForNoList() {
        QString buffer = QStringLiteral("x");
        const Json notAList = "text";
        const Json empty = Json::array();
        PageReport::addElementSection(buffer, QStringLiteral("T"), nullptr);
        PageReport::addElementSection(buffer, QStringLiteral("T"), &notAList);
        PageReport::addElementSection(buffer, QStringLiteral("T"), &empty);
        QCOMPARE(buffer, QStringLiteral("x"));
    }

    // Numbers are written as text, while the null text and the bare string are skipped without
    // ending the list.
    void nonTextValuesUseTheirTextForm() {
        const Json map = Json::parse(R"({"title": 42, "url": "u",
            "eventContent": {"cards": [{"text": 7}, {"text": null}, "not a record"]}})");
        QCOMPARE(PageReport::formatComprehensiveData(map),
                 lines({"=== PAGE INFORMATION ===", "Title: 42", "URL: u", "",
                        "=== EVENT CONTENT ===", "Event Cards:", "  - 7", ""}));
    }

    // 2501 characters make 5002 units, over the limit of 5000, so the cut leaves 2500 whole
    // characters. Counting characters would leave the body uncut.
    void lengthsCountUtf16Units() {
        // Each of these characters is two UTF-16 code units.
        QString body;
        for (int i = 0; i < 2501; ++i)
            body += QStringLiteral("\U0001F600");
        const Json map = {{"title", "T"}, {"url", "u"}, {"bodyText", body.toStdString()}};
        QCOMPARE(PageReport::formatComprehensiveData(map),
                 pageInformation + lines({"=== FULL PAGE TEXT ===", body.left(5000) + "..."}));
    }
};

QTEST_GUILESS_MAIN(TestPageReport)
#include "test_page_report.moc"
