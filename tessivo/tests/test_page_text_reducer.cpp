/*
 * Runs small pages through PageTextReducer::reduce and compares the output with the markup
 * expected, covering what is dropped, what is repaired and what must pass unchanged.
 */
#include "utils/page_text_reducer.h"

#include <QTest>

using namespace tessivo;

class TestPageTextReducer : public QObject {
    Q_OBJECT

private slots:
    void reduces_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // If the quoted </div> counted as a tag, the outer div would close early and script text
        // would leak into the page.
        QTest::newRow("closing tags inside raw text end nothing")
            << "<div><script>if (a < b) document.write('</div><p>x</p>');</script>"
               "<style>p::after{content:'</div>'}</style><p>Kept</p></div>"
            << "<div><p>Kept</p></div>";
        QTest::newRow("comments, even with markup inside")
            << "<p>A<!-- <div>hidden</div> -->B</p><!--[if IE]><p>old</p><![endif]-->"
            << "<p>AB</p>";
        // Missing end tags are written out: a new p or a ul closes the open p, a new li closes the
        // last one, and </div> closes the list.
        QTest::newRow("unclosed tags keep their text")
            << "<div><p>First<p>Second<ul><li>One<li>Two</div>"
            << "<div><p>First</p><p>Second</p><ul><li>One</li><li>Two</li></ul></div>";
        // The type attribute decides, and the kept script's & and < stay unescaped, since escaping
        // them would change the JSON.
        QTest::newRow("JSON-LD kept as it is, other scripts dropped")
            << "<body><script>var x = \"<b>\";</script><script type=\"application/ld+json\">"
               "{\"name\":\"A & B <C>\"}</script></body>"
            << "<body><script type=\"application/ld+json\">{\"name\":\"A & B <C>\"}</script>"
               "</body>";
        // The iframe keeps its tag and src but loses its fallback; the other elements go with
        // their contents.
        QTest::newRow("non-content elements and iframe contents")
            << "<div><svg viewBox=\"0 0 1 1\"><path d=\"M0\"/><text>icon</text></svg>"
               "<noscript><img src=\"t.gif\"></noscript><template><p>row</p></template>"
               "<canvas>no canvas</canvas><iframe src=\"/v\"><p>fallback</p></iframe>Text</div>"
            << "<div><iframe src=\"/v\"></iframe>Text</div>";
        QTest::newRow("attributes and entities survive the plain reduction")
            << "<!DOCTYPE html><a class=\"x\" href=\"/a?b=1&amp;c=2\">Fish &amp; chips</a>"
            << "<!DOCTYPE html><a class=\"x\" href=\"/a?b=1&amp;c=2\">Fish &amp; chips</a>";
    }
    void reduces() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(PageTextReducer::reduce(html), expected);
    }

    // The text is already decoded, so the charset named in the meta tag must not cause it to be
    // read again as latin1. Only the start is compared, leaving the meta tag's own output open.
    void nonAsciiTextSurvives() {
        const QString html = QStringLiteral("<p>Café – 49,90 € 😀</p><meta charset=\"latin1\">");
        QVERIFY(
            PageTextReducer::reduce(html).startsWith(QStringLiteral("<p>Café – 49,90 € 😀</p>")));
    }
};

QTEST_GUILESS_MAIN(TestPageTextReducer)
#include "test_page_text_reducer.moc"
