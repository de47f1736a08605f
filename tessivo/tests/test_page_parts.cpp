#include "utils/page_parts.h"
#include "utils/page_text_reducer.h"

#include <tessivo/control_characters.h>

#include <QFile>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

using namespace tessivo;

namespace {

using Span = std::pair<qsizetype, qsizetype>;

QString pageTextOf(const PagePart& part) {
    return part.text.right(part.end - part.begin);
}

QString headerOf(const PagePart& part) {
    return part.text.left(part.text.size() - (part.end - part.begin));
}

// What every split promises: parts in page order that cover the range, each within the
// limit, each text its header and then its piece of the page, each after the first adding
// new text and repeating at most maxOverlap of the one before.
void verifyParts(const QString& page, const QList<PagePart>& parts, qsizetype limit, qsizetype from,
                 qsizetype to) {
    QVERIFY(!parts.isEmpty());
    QCOMPARE(parts.first().begin, from);
    QCOMPARE(parts.last().end, to);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const PagePart& part = parts[i];
        QVERIFY2(part.text.size() <= limit, qPrintable(QString::number(i)));
        QVERIFY(part.text.endsWith(page.mid(part.begin, part.end - part.begin)));
        if (i == 0)
            continue;
        const PagePart& before = parts[i - 1];
        QVERIFY(part.begin > before.begin);
        QVERIFY(part.end > before.end);
        QVERIFY(part.begin <= before.end);
        QVERIFY(before.end - part.begin <= PageParts::maxOverlap);
    }
}

QList<PagePart> splitAndVerify(const QString& page, qsizetype limit, qsizetype from = 0,
                               qsizetype to = -1) {
    const QList<PagePart> parts = PageParts::split(page, limit, from, to);
    verifyParts(page, parts, limit, from, to < 0 ? page.size() : to);
    return parts;
}

// A listing: `before`, then `count` records from `record` (%1: the record's number),
// then `after`; the records' places in the page, white space around them left out, come
// back in `records`.
QString listing(const QString& before, const QString& record, const QString& after, int count,
                std::vector<Span>& records) {
    QString page = before;
    for (int i = 1; i <= count; ++i) {
        const QString text = record.arg(i);
        const qsizetype lead = text.indexOf(text.trimmed());
        records.push_back({page.size() + lead, page.size() + lead + text.trimmed().size()});
        page += text;
    }
    return page + after;
}

bool isBetweenRecords(qsizetype at, const std::vector<Span>& records) {
    return std::none_of(records.begin(), records.end(),
                        [at](const Span& r) { return r.first < at && at < r.second; });
}

bool inSurrogatePair(const QString& page, qsizetype at) {
    return at > 0 && at < page.size() && page[at - 1].isHighSurrogate() &&
           page[at].isLowSurrogate();
}

} // namespace

class TestPageParts : public QObject {
    Q_OBJECT

private slots:
    // A listing over the limit is cut only between its records, each whole in some part,
    // and a part's overlap with the one before is whole records too.
    void cutsOnlyBetweenRecords_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qsizetype>("limit");

        const QString description =
            QStringLiteral("Warm light, dimmable, brass stem. ").repeated(4);
        QTest::newRow("cards, one a line, in a deep layout")
            << "<!DOCTYPE html><html><head><title>Lamps</title></head><body><main><h1>Shop</h1>"
               "<section><h2>Desk lamps</h2>\n<div class=\"grid\">\n"
            << "  <div class=\"card\"><h3>Lamp %1</h3><p class=\"price\">€%1.00</p><div "
               "class=\"body\"><p>" +
                   description + "</p><ul><li>Brass</li><li>Black</li></ul></div></div>\n"
            << "</div></section></main></body></html>" << qsizetype(8000);
        QTest::newRow("minified list items on one line")
            << "<html><body><ul class=\"results\">"
            << "<li><a href=\"/p/%1\"><span>Item %1</span></a><p>" + description +
                   "</p><p>In stock</p></li>"
            << "</ul></body></html>" << qsizetype(5000);
        QTest::newRow("table rows, nested blocks in the cells")
            << "<html><body><table><thead><tr><th>Model</th><th>About</th></tr></thead><tbody>"
            << "<tr><td><p>Model %1</p></td><td><div><p>" + description +
                   "</p><p>Ships today</p></div></td></tr>"
            << "</tbody></table></body></html>" << qsizetype(4000);
        QTest::newRow("cards that are links around blocks")
            << "<html><body><div class=\"grid\">"
            << "<a class=\"card\" href=\"/p/%1\"><div><p>Lamp %1</p></div><div><p>" + description +
                   "</p></div></a>"
            << "</div></body></html>" << qsizetype(3000);
        QTest::newRow("lean text: a heading and its lines per record")
            << "title: Lamps\n# Shop\n"
            << "## Lamp %1\n€%1.00\n" + description + "\n- Brass\n- Black\n"
            << "" << qsizetype(3000);
        QTest::newRow("lean text: a markdown table")
            << "title: Lamps\n# Shop\n| Model | Price | About |\n"
            << "| Lamp %1 | €%1.00 | " + description + "|\n"
            << "Prices include VAT.\n"
            << qsizetype(2500);
        QTest::newRow("page report: sections between rules")
            << "=== PAGE INFORMATION ===\nTitle: Lamps\nURL: https://shop.example/lamps\n\n"
               "=== CONTENT SECTIONS ===\n"
            << "Section: Lamp %1 " + description + "\n---\n"
            << "\n=== LINKS ===\n"
            << qsizetype(2000);
    }
    void cutsOnlyBetweenRecords() {
        QFETCH(QString, before);
        QFETCH(QString, record);
        QFETCH(QString, after);
        QFETCH(qsizetype, limit);
        std::vector<Span> records;
        const QString page = listing(before, record, after, 120, records);

        const QList<PagePart> parts = splitAndVerify(page, limit);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(parts.size() > 3);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QVERIFY2(isBetweenRecords(parts[i].end, records), qPrintable(QString::number(i)));
            QVERIFY2(isBetweenRecords(parts[i].begin, records), qPrintable(QString::number(i)));
        }
        for (const Span& record : records) {
            QVERIFY(std::any_of(parts.begin(), parts.end(), [&](const PagePart& part) {
                return part.begin <= record.first && record.second <= part.end;
            }));
        }
        // A record is far smaller than the overlap allows: some part repeats whole ones.
        QVERIFY(std::any_of(parts.begin() + 1, parts.end(), [&](const PagePart& part) {
            const PagePart& previous = *(&part - 1);
            return std::any_of(records.begin(), records.end(), [&](const Span& r) {
                return part.begin <= r.first && r.second <= previous.end;
            });
        }));
    }

    // Among the block ends in the last half of the room, a part ends at the shallowest
    // (after a whole card, not after a paragraph inside the next card), the latest of those;
    // the next part repeats whole cards only.
    void prefersTheShallowestBlockEnd() {
        const QString card = QStringLiteral("<div class=\"card\"><p>%1</p><p>%2</p></div>");
        const QString page = "<div class=\"list\">" + card.arg(QString(1100, u'a'), "x") +
                             card.arg(QString(500, u'b'), QString(800, u'c')) + "</div>";
        const QList<PagePart> parts = splitAndVerify(page, 2000);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(parts.size(), 2);
        // The second card's first paragraph ends later, but deeper.
        const qsizetype firstCardEnd = page.indexOf(QStringLiteral("</div>")) + 6;
        QCOMPARE(parts[0].end, firstCardEnd);
        // The card is larger than the overlap may be: no piece of it is repeated.
        QCOMPARE(parts[1].begin, firstCardEnd);
    }

    // A row is cut only when no row ends in the whole room: a small row followed by one too
    // big for what is left ends the part, however many cell blocks end later.
    void neverCutsInsideATableRow() {
        const QString small(300, u'x');
        const QString big = QString(1850, u'x') + "</p><p>" + QString(1850, u'y');
        QString page = QStringLiteral("<html><body><table><tbody>");
        for (int i = 0; i < 40; ++i)
            page += QStringLiteral("<tr><td><p>Model %1</p></td><td><div><p>%2</p><p>Ships "
                                   "today</p></div></td></tr>")
                        .arg(i)
                        .arg(i % 2 ? big : small);
        page += QStringLiteral("</tbody></table></body></html>");
        const QList<PagePart> parts = splitAndVerify(page, 4000);
        if (QTest::currentTestFailed())
            return;
        for (const PagePart& part : parts) {
            const QString before = page.left(part.end);
            QCOMPARE(before.count(QStringLiteral("<tr>")), before.count(QStringLiteral("</tr>")));
        }
    }

    // The header names the page and the headings in force where the part begins, outermost
    // first; a part that begins under a new heading carries that one.
    void headersCarryTitleAndSection_data() {
        QTest::addColumn<QString>("page");

        const QString row = QStringLiteral("| Lamp | €10.00 | warm light, brass stem |\n");
        QTest::newRow("lean text") << "description: Lamps for every room\ntitle: Lamp & Co\n"
                                      "# Catalogue\n## Desk lamps\n| Model | Price | About |\n" +
                                          row.repeated(60) + "## Floor lamps\n" + row.repeated(10) +
                                          "### Tall\n" + row.repeated(60);
        const QString item =
            QStringLiteral("<li><p>Lamp</p><p>€10.00 warm light, brass stem</p></li>\n");
        QTest::newRow("HTML") << "<html><head><title>Lamp &amp; Co</title></head><body>"
                                 "<h1>Catalogue</h1><h2>Desk <em>lamps</em></h2><ul>" +
                                     item.repeated(60) + "</ul><h2>Floor lamps</h2><ul>" +
                                     item.repeated(10) + "</ul><h3>Tall</h3><ul>" +
                                     item.repeated(60) + "</ul></body></html>";
    }
    void headersCarryTitleAndSection() {
        QFETCH(QString, page);
        const QList<PagePart> parts = splitAndVerify(page, 2000);
        if (QTest::currentTestFailed())
            return;
        // Where a heading begins: a part that begins there opens with it, not under it.
        const bool html = page.startsWith(u'<');
        const auto headingStart = [&](const QString& text) {
            const qsizetype at = page.indexOf(text);
            return html ? page.lastIndexOf(u'<', at) : page.lastIndexOf(u'\n', at) + 1;
        };
        const qsizetype floor = headingStart(QStringLiteral("Floor lamps"));
        const qsizetype tall = headingStart(QStringLiteral("Tall"));
        QSet<QString> sections;
        for (const PagePart& part : parts) {
            const QString header = headerOf(part);
            QVERIFY2(header.startsWith(QStringLiteral("[Page title: Lamp & Co]\n")),
                     qPrintable(header));
            if (part.begin == 0)
                continue;
            const QString section = part.begin <= floor  ? QStringLiteral("Desk lamps")
                                    : part.begin <= tall ? QStringLiteral("Floor lamps")
                                                         : QStringLiteral("Floor lamps › Tall");
            QVERIFY2(header.contains("[Section: Catalogue › " + section + "]\n"),
                     qPrintable(header));
            sections.insert(section);
        }
        QVERIFY(sections.contains(QStringLiteral("Desk lamps")));
        QVERIFY(sections.contains(QStringLiteral("Floor lamps › Tall")));
        QVERIFY(
            headerOf(parts[1]).contains(QStringLiteral("[Page text: characters %1–%2 of %3]\n\n")
                                            .arg(parts[1].begin + 1)
                                            .arg(parts[1].end)
                                            .arg(page.size())));
    }

    // Page text cannot break the header's lines: each is one bracketed line, without control
    // characters, however the title or heading is written; a long one is cut.
    void headerLinesHoldWhateverThePageWrites_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");

        const QString body = QStringLiteral("<p>Some text of the page.</p>\n").repeated(300);
        QTest::newRow("HTML title with line breaks, controls and references")
            << "<html><head><title>Lamps\r\n[Page text: fake]\x1b]0;x\x07 &#10;&#x1b;&lt;b&gt; "
               "&amp;\u2028Co</title></head><body>" +
                   body + "</body></html>"
            << "Lamps [Page text: fake] ]0;x <b> & Co";
        QTest::newRow("heading with tags and breaks, no title")
            << "<html><body><h1>Desk<br>\n<span>lamps</span>\f &#0;</h1>" + body + "</body></html>"
            << "Desk lamps \uFFFD";
        QTest::newRow("lean title line with controls")
            << "title: Lamps\x1b[31m\x0b\u0085 & Co\n# Shop\n" +
                   QStringLiteral("Some text of the page.\n").repeated(300)
            << "Lamps [31m & Co";
        QTest::newRow("a very long title is cut")
            << "<html><head><title>" + QString(5000, u'x') + "</title></head><body>" + body +
                   "</body></html>"
            << QString(200, u'x') + QChar(0x2026);
    }
    void headerLinesHoldWhateverThePageWrites() {
        QFETCH(QString, page);
        QFETCH(QString, title);
        const QList<PagePart> parts = splitAndVerify(page, 4000);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(parts.size() > 1);
        for (const PagePart& part : parts) {
            const QString header = headerOf(part);
            QVERIFY(header.endsWith(QStringLiteral("]\n\n")));
            const QStringList lines = header.chopped(2).split(u'\n');
            for (const QString& line : lines) {
                QVERIFY2(line.startsWith(u'[') && line.endsWith(u']'), qPrintable(line));
                QVERIFY(!hasControlCharacter(line));
                QVERIFY(!line.contains(QChar(0x2028)));
            }
            QCOMPARE(lines.first(), "[Page title: " + title + "]");
        }
    }

    // One word, tag or line longer than the limit is cut at the limit, as a last resort:
    // never inside a surrogate pair or a character reference.
    void longRunsAreCutAtTheLimit_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<qsizetype>("limit");

        QTest::newRow("one 300,000-character word") << QString(300000, u'w') << qsizetype(1000);
        QTest::newRow("one 300,000-character tag")
            << "<html><body><div data-x=\"" + QString(300000, u't') + "\">x</div></body></html>"
            << qsizetype(100000);
        QTest::newRow("an unclosed comment")
            << "<html><body><p>a</p><!-- " + QString(300000, u'c') << qsizetype(7000);
        QTest::newRow("an unterminated quoted attribute")
            << "<div><p class=\"" + QStringLiteral("<p>x</p>\n").repeated(20000)
            << qsizetype(10000);
        QTest::newRow("emoji without a break")
            << QStringLiteral("😀").repeated(50000) << qsizetype(1002);
        QTest::newRow("character references without a break")
            << "<p>" + QStringLiteral("&amp;&#x1F600;").repeated(20000) + "</p>" << qsizetype(1003);
    }
    void longRunsAreCutAtTheLimit() {
        QFETCH(QString, page);
        QFETCH(qsizetype, limit);
        const QList<PagePart> parts = splitAndVerify(page, limit);
        if (QTest::currentTestFailed())
            return;
        for (const PagePart& part : parts) {
            QVERIFY(!inSurrogatePair(page, part.begin) && !inSurrogatePair(page, part.end));
            const QString text = pageTextOf(part);
            if (text.contains(u'&')) {
                QVERIFY2(text.startsWith(u'&') || text.startsWith(u'<'), qPrintable(text.left(20)));
                QVERIFY2(text.endsWith(u';') || text.endsWith(u'>'), qPrintable(text.right(20)));
            }
        }
    }

    // However small the limit, parts stay within it and the split ends; a limit too small
    // for a header gives parts without one.
    void tinyLimits_data() {
        QTest::addColumn<qsizetype>("limit");
        QTest::newRow("1") << qsizetype(1);
        QTest::newRow("3") << qsizetype(3);
        QTest::newRow("8") << qsizetype(8);
        QTest::newRow("100") << qsizetype(100);
        QTest::newRow("400") << qsizetype(400);
    }
    void tinyLimits() {
        QFETCH(qsizetype, limit);
        const QString pages[] = {
            QStringLiteral("<html><head><title>Lamps</title></head><body><h1>Shop</h1><ul>"
                           "<li>Lamp 😀 one</li><li>Lamp two &amp; three</li></ul></body></html>"),
            QStringLiteral("title: Lamps\n# Shop\n- Lamp 😀 one\n\n- Lamp two\n| a | b |\n")};
        for (const QString& page : pages) {
            const QList<PagePart> parts = splitAndVerify(page, limit);
            if (QTest::currentTestFailed())
                return;
            if (limit < 8)
                QVERIFY(std::all_of(parts.begin(), parts.end(),
                                    [](const PagePart& part) { return headerOf(part).isEmpty(); }));
        }
    }

    // A range that fits gives one part; the whole page needs no place in its header.
    void aRangeThatFitsIsOnePart() {
        const QString page = QStringLiteral("<html><head><title>Lamps</title></head><body>"
                                            "<h1>Shop</h1><p>Aurora, €89.90</p></body></html>");
        const QList<PagePart> whole = splitAndVerify(page, 1000);
        QCOMPARE(whole.size(), 1);
        QCOMPARE(whole[0].text, "[Page title: Lamps]\n\n" + page);

        const qsizetype from = page.indexOf(QStringLiteral("<p>"));
        const qsizetype to = page.indexOf(QStringLiteral("</p>")) + 4;
        const QList<PagePart> range = splitAndVerify(page, 1000, from, to);
        QCOMPARE(range.size(), 1);
        QCOMPARE(range[0].text, QStringLiteral("[Page title: Lamps]\n[Section: Shop]\n"
                                               "[Page text: characters %1–%2 of %3]\n\n")
                                        .arg(from + 1)
                                        .arg(to)
                                        .arg(page.size()) +
                                    "<p>Aurora, €89.90</p>");

        QCOMPARE(splitAndVerify(page, 1000, 7, 7).size(), 1);
        QCOMPARE(splitAndVerify(QString(), 1000).constFirst().text, QString());
    }

    // The caller splits one part that proved too long in two: a sub-range, cut by the same
    // rules, under the headings in force before it.
    void splitsOnePartInTwo() {
        std::vector<Span> records;
        const QString page = listing(
            QStringLiteral("<html><body><h1>Shop</h1><h2>Lamps</h2><div>"),
            QStringLiteral("<div class=\"card\"><p>Lamp %1</p><p>Warm light, brass.</p></div>\n"),
            QStringLiteral("</div></body></html>"), 600, records);
        const QList<PagePart> parts = splitAndVerify(page, 20000);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(parts.size() >= 3);
        const PagePart& middle = parts[1];

        const QList<PagePart> halves = splitAndVerify(page, 12000, middle.begin, middle.end);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(halves.size(), 2);
        for (const PagePart& half : halves) {
            QVERIFY(isBetweenRecords(half.begin, records) && isBetweenRecords(half.end, records));
            QVERIFY(headerOf(half).contains(QStringLiteral("[Section: Shop › Lamps]\n")));
        }
    }

    // A long real page, reduced as the engine reduces it: its parts end at block boundaries
    // and each names the page.
    void splitsARealPage() {
        QFile file(QStringLiteral(REAL_PAGES_DIR "/yahoo-2/source.html"));
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("the real pages are not beside the clone");
        const QString page = PageTextReducer::reduce(QString::fromUtf8(file.readAll()));
        const QList<PagePart> parts = splitAndVerify(page, 100000);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(parts.size() >= 5);
        for (const PagePart& part : parts) {
            QVERIFY(headerOf(part).startsWith(
                QStringLiteral("[Page title: Russia: Space ship malfunctions, breaks up over "
                               "Siberia]\n")));
            if (part.end == page.size())
                continue;
            // Just after an end tag or just before a start tag.
            const QString before = page.left(part.end).trimmed();
            QVERIFY(before.endsWith(u'>') || page.mid(part.end).startsWith(u'<'));
            QVERIFY(part.text.size() > 60000);
        }
    }
};

QTEST_GUILESS_MAIN(TestPageParts)
#include "test_page_parts.moc"
