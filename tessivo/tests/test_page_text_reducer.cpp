#include "utils/page_text_reducer.h"

#include <QTest>

using namespace tessivo;
using Mode = PageTextReducer::Mode;

class TestPageTextReducer : public QObject {
    Q_OBJECT

private slots:
    void reduces_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        const int plain = int(Mode::nonContentRemoved);
        const int lean = int(Mode::lean);

        QTest::newRow("closing tags inside raw text end nothing")
            << plain
            << "<div><script>if (a < b) document.write('</div><p>x</p>');</script>"
               "<style>p::after{content:'</div>'}</style><p>Kept</p></div>"
            << "<div><p>Kept</p></div>";
        QTest::newRow("comments, even with markup inside")
            << plain << "<p>A<!-- <div>hidden</div> -->B</p><!--[if IE]><p>old</p><![endif]-->"
            << "<p>AB</p>";
        QTest::newRow("unclosed tags keep their text")
            << plain << "<div><p>First<p>Second<ul><li>One<li>Two</div>"
            << "<div><p>First</p><p>Second</p><ul><li>One</li><li>Two</li></ul></div>";
        QTest::newRow("JSON-LD kept as it is, other scripts dropped")
            << plain
            << "<body><script>var x = \"<b>\";</script><script type=\"application/ld+json\">"
               "{\"name\":\"A & B <C>\"}</script></body>"
            << "<body><script type=\"application/ld+json\">{\"name\":\"A & B <C>\"}</script>"
               "</body>";
        QTest::newRow("non-content elements and iframe contents")
            << plain
            << "<div><svg viewBox=\"0 0 1 1\"><path d=\"M0\"/><text>icon</text></svg>"
               "<noscript><img src=\"t.gif\"></noscript><template><p>row</p></template>"
               "<canvas>no canvas</canvas><iframe src=\"/v\"><p>fallback</p></iframe>Text</div>"
            << "<div><iframe src=\"/v\"></iframe>Text</div>";
        QTest::newRow("attributes and entities survive the plain reduction")
            << plain << "<!DOCTYPE html><a class=\"x\" href=\"/a?b=1&amp;c=2\">Fish &amp; chips</a>"
            << "<!DOCTYPE html><a class=\"x\" href=\"/a?b=1&amp;c=2\">Fish &amp; chips</a>";
        QTest::newRow("lean keeps the attributes that carry data")
            << lean
            << "<div class=\"card\" style=\"x\" id=\"p1\" data-sku=\"A-1\" data-config=\"" +
                   QString(120, u'x') +
                   "\" onclick=\"go()\"><a href=\"/p\" target=\"_blank\" "
                   "aria-label=\"Open\">Lamp</a> <img src=\"data:image/png;base64,AAA\" "
                   "alt=\"Lamp photo\"><img src=\"/l.jpg\" width=\"2\"><time "
                   "datetime=\"2024-05-01\" class=\"t\">May</time></div>"
            << "<div data-sku=\"A-1\"><a href=\"/p\" aria-label=\"Open\">Lamp</a> "
               "<img alt=\"Lamp photo\"><img src=\"/l.jpg\"><time "
               "datetime=\"2024-05-01\">May</time></div>";
        QTest::newRow("lean head: title, description, Open Graph, canonical, JSON-LD")
            << lean
            << "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Lamp</title>"
               "<meta name=\"viewport\" content=\"width=device-width\">"
               "<meta name=\"description\" content=\"A desk lamp\">"
               "<meta property=\"og:image\" content=\"/og.jpg\">"
               "<link rel=\"stylesheet\" href=\"/s.css\"><link rel=\"canonical\" href=\"/lamp\">"
               "<script type=\"application/ld+json\">{\"a\":1}</script>"
               "<base href=\"/\"></head><body><p>Hi</p></body></html>"
            << "<html><head><title>Lamp</title><meta name=\"description\" content=\"A desk "
               "lamp\"><meta property=\"og:image\" content=\"/og.jpg\"><link rel=\"canonical\" "
               "href=\"/lamp\"><script type=\"application/ld+json\">{\"a\":1}</script></head>"
               "<body><p>Hi</p></body></html>";
        QTest::newRow("lean collapses white space and drops empty wrappers")
            << lean
            << "<div>\n    <div class=\"spacer\">  </div>\n    <p>Two\n\n   words</p><i "
               "class=\"icon\"></i><td></td>\n</div>"
            << "<div> <p>Two words</p><td></td> </div>";
    }
    void reduces() {
        QFETCH(int, mode);
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(PageTextReducer::reduce(html, Mode(mode)), expected);
    }

    void nonAsciiTextSurvives() {
        const QString html = QStringLiteral("<p>Café – 49,90 € 😀</p><meta charset=\"latin1\">");
        QVERIFY(PageTextReducer::reduce(html, Mode::nonContentRemoved)
                    .startsWith(QStringLiteral("<p>Café – 49,90 € 😀</p>")));
    }
};

QTEST_GUILESS_MAIN(TestPageTextReducer)
#include "test_page_text_reducer.moc"
