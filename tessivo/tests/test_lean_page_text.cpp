/*
 * Checks LeanPageText::render, which turns a page's HTML into compact, Markdown-like text, by
 * comparing its complete output with a literal. Nearly all cases are rows of an html and an
 * expected column; the slot named like the table passes each row through lean() and compares the
 * two strings exactly, so a change in spacing, order or line breaks fails a row. The cases share
 * no state and can run in any order. The length limit is kept out of play except in
 * aLongPageGivesUpLinkDestinationsBeforeText, which sets its own.
 */
#include "utils/lean_page_text.h"

#include <QTest>

using namespace tessivo;

namespace {

// Far longer than the output of the pages below, so no link loses its destination unless a test
// asks for it.
constexpr qsizetype noLimit = 1'000'000;

QString lean(const QString& html, qsizetype fitWithin = noLimit) {
    return LeanPageText::render(html, fitWithin);
}

} // namespace

// To cover a new rule, add a row to the fitting _data slot; the slot that does the comparing needs
// no change.
class TestLeanPageText : public QObject {
    Q_OBJECT

private slots:
    // Bytes the writer uses as its own marks, written by a page into names, values and text,
    // stay the page's data: nothing is read past an end, nothing throws, nothing is injected.
    void pageBytesNeverActAsMarks_data() {
        // A plain literal streamed into a row is stored as a QString, so literals and QString
        // expressions both fit these columns.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // Shared by the two meta rows: the block must come out whole on its own line after the
        // meta, whatever bytes the meta's name holds.
        const QString jsonLd =
            QStringLiteral("<script type=\"application/ld+json\">{\"@type\":\"Thing\"}</script>");
        // The literal is split after \x1d because a hex escape takes in all hex digits that
        // follow, and "\x1d7" would be one character. Each mark in the name becomes a space, so
        // "description", mark, "7", mark gives "description 7 " and then ": x".
        QTest::newRow("a number between marks in a meta name")
            << "<head><meta name=\"description\x1d"
               "7\x1d\" content=\"x\">" +
                   jsonLd + "</head><body><p>Body</p></body>"
            << "description 7 : x\n{\"@type\":\"Thing\"}\nBody";
        // The same marks around something that is not a number; z is no hex digit, so this literal
        // needs no split.
        QTest::newRow("letters between marks in a meta name")
            << "<head><meta name=\"description\x1dzz\x1d\" content=\"x\">" + jsonLd +
                   "</head><body><p>Body</p></body>"
            << "description zz : x\n{\"@type\":\"Thing\"}\nBody";
        // The name is written in brackets next to the text, with its mark turned into a space:
        // "brand evil". The split keeps the e of "evil" out of the escape.
        QTest::newRow("a link target mark in an itemprop")
            << "<body><p><span itemprop=\"brand\x1e"
               "evil\" content=\"Acme\">A lamp</span></p>"
               "</body>"
            << "A lamp (brand evil: Acme)";
        // In the href the mark becomes a space, while in the text it vanishes without one. The
        // label made of marks alone counts as empty and leaves no line.
        QTest::newRow("marks in text, a link and an attribute value")
            << "<body><p>a\x1c"
               "b\x1f"
               "c <a href=\"/x\x1e"
               "y\">go\x1d"
               "0\x1d</a></p>"
               "<div aria-label=\"\x1c\x1e\"></div></body>"
            << "abc [go0](/x y)"; // the parser drops control characters from text itself
    }
    void pageBytesNeverActAsMarks() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(lean(html), expected);
    }

    void rendersStructure_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // The number of # follows the heading's level. The wrapping divs add no lines, the doubled
        // br leaves no blank line, and a non-breaking space collapses like other white space. The
        // space between the bold and italic words must survive.
        QTest::newRow("headings, paragraphs, line breaks, white space")
            << "<body><h1>  Desk\n lamps </h1><div><div><p>Bright,\n\n   steady&nbsp;light."
               "</p></div></div><p>Line one<br>Line two<br><br>Line three</p><h3>Care</h3>"
               "<p><b>Wipe</b> <i>dry</i>.</p></body>"
            << "# Desk lamps\nBright, steady light.\nLine one\nLine two\nLine three\n### Care\n"
               "Wipe dry.";
        // An empty cell is still written, as "| |", so the row keeps its three columns, while a
        // row whose cells are all empty is dropped. No separator line follows the header row, and
        // the paragraph inside a cell adds no break.
        QTest::newRow("a table with a header row and an empty cell")
            << "<table><thead><tr><th>Model</th><th>Price</th><th>Stock</th></tr></thead>"
               "<tbody><tr><td>Aurora</td><td>€89.90</td><td></td></tr><tr><td><p>Nova</p>"
               "</td><td>€49.00</td><td>3</td></tr><tr><td></td><td></td><td></td></tr>"
               "</tbody></table>"
            << "| Model | Price | Stock |\n| Aurora | €89.90 | |\n| Nova | €49.00 | 3 |";
        // A line break would end the row, so list items and br lines within a cell are joined with
        // "; ".
        QTest::newRow("a cell with several lines stays one row")
            << "<table><tr><th>Developers</th><td><ul><li>Ana</li><li>Ben</li></ul></td></tr>"
               "<tr><th>Address</th><td>1 Main St<br>Springfield</td></tr></table>"
            << "| Developers | Ana; Ben |\n| Address | 1 Main St; Springfield |";
        // One cell holds a single link, the other a heading and a text of 420 characters. Such
        // cells come out as plain lines without bars, and the heading loses its ## here.
        QTest::newRow("a layout table: its cells' blocks stand on their own")
            << "<table><tr><td><a href=\"/\">Home</a></td><td><h2>Story</h2><p>" +
                   QString(420, u'x') + "</p><p>End.</p></td></tr></table>"
            << "[Home](/)\nStory\n" + QString(420, u'x') + "\nEnd.";
        // With a single column there is nothing to line up, so the bars are left out.
        QTest::newRow("a one-column table is a list of lines")
            << "<table><tr><td>Opening hours</td></tr><tr><td>9 to 5</td></tr></table>"
            << "Opening hours\n9 to 5";
        // Numbering begins at the list's start value, so the items read 3 and 4, and the empty
        // third item writes no "5.". Each level of nesting indents by two spaces. An li outside a
        // list is treated as a bullet.
        QTest::newRow("a nested list")
            << "<ol start=\"3\"><li>Unpack<ul><li>Base</li><li>Arm<ul><li>Bulb</li></ul></li>"
               "</ul></li><li><p>Plug in</p></li><li></li></ol><li>Stray</li>"
            << "3. Unpack\n  - Base\n  - Arm\n    - Bulb\n4. Plug in\n- Stray";
        // The first definition joins its term after a colon; a further one for the same term, such
        // as IP44, gets a line of its own.
        QTest::newRow("terms and their definitions")
            << "<dl><dt>Weight</dt><dd>2 kg</dd><dt>Waterproof</dt><dd>Yes</dd><dd>IP44</dd>"
               "</dl>"
            << "Weight: 2 kg\nWaterproof: Yes\nIP44";
        // Inside the fence, runs of spaces and indentation stay, but the line breaks next to the
        // tags do not become empty lines. A pre that holds only white space gives no fence at all.
        QTest::newRow("preformatted text keeps its lines")
            << "<p>Run:</p><pre>\nmake   all\n  install\n</pre><pre> </pre>"
            << "Run:\n```\nmake   all\n  install\n```";
    }
    void rendersStructure() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(lean(html), expected);
    }

    void rendersLinksAndImages_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // The href is not resolved against a base, but its entity is decoded, so "&amp;" becomes
        // "&". White space at the edges of the link's text moves outside the brackets, which keeps
        // "now" apart from the link.
        QTest::newRow("a link with text, its href as written")
            << "<p>See <a href=\"../lamps?id=4&amp;c=2\" class=\"x\" title=\"Lamps\"> our "
               "lamps </a>now.</p>"
            << "See [our lamps](../lamps?id=4&c=2) now.";
        // A script address in either letter case, a bare fragment and a missing href all count as
        // no destination.
        QTest::newRow("links without a destination are their text")
            << "<p><a href=\"javascript:void(0)\">Menu</a> <a href=\"#top\">Top</a> "
               "<a>Anchor</a> <a href=\"JavaScript:go()\">Go</a></p>"
            << "Menu Top Anchor Go";
        // The first link holds only a drawing and has no label, so it vanishes entirely; the
        // second takes its aria-label as its text.
        QTest::newRow("a link without text: its label, or nothing")
            << "<p><a href=\"/cart\"><svg><path d=\"M0\"/></svg></a>"
               "<a href=\"/share\" aria-label=\"Share\"><i class=\"icon\"></i></a> end</p>"
            << "[Share](/share) end";
        // Text and destination are equal, so the bracket form would only repeat the address.
        QTest::newRow("an address shown as itself is written once")
            << "<p><a href=\"https://example.com/a\">https://example.com/a</a></p>"
            << "https://example.com/a";
        // The first link to /p/1 shows just an image, yet its destination counts as given, so both
        // later links to it are reduced to their text. /p/2 is new and keeps its own.
        QTest::newRow("a destination given before: the later links are their text")
            << "<ul><li><a href=\"/p/1\"><img src=\"/1.jpg\" alt=\"Lamp one\"></a></li>"
               "<li><a href=\"/p/1\">Lamp one</a></li><li><a href=\"/p/2\">Lamp two</a></li>"
               "</ul><p><a href=\"/p/1\">Read more</a></p>"
            << "- [![Lamp one](/1.jpg)](/p/1)\n- Lamp one\n- [Lamp two](/p/2)\nRead more";
        // A missing alt, an empty one and one that is merely a file name each drop the image. When
        // src is a data: address, the data-src is written instead, and an image button counts as
        // an image.
        QTest::newRow("images: only those with a real alt")
            << "<p><img src=\"/a.jpg\" alt=\"Aurora lamp\" width=\"80\"><img src=\"/b.jpg\">"
               "<img src=\"/c.jpg\" alt=\"\"><img src=\"/d.jpg\" alt=\"IMG_3886.JPG\">"
               "<img src=\"data:image/gif;base64,R0l\" data-src=\"/e.jpg\" alt=\"Lazy\">"
               "<input type=\"image\" src=\"/go.png\" alt=\"Go\"></p>"
            << "![Aurora lamp](/a.jpg)![Lazy](/e.jpg)![Go](/go.png)";
    }
    void rendersLinksAndImages() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(lean(html), expected);
    }

    void keepsAttributeValues_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // A content value is added in brackets only where it differs from the visible text: 89.90
        // next to €89,90 is written, 4.6 next to 4.6 is not. The meta and link elements show no
        // text, so their values are always added, here on the line of the price.
        QTest::newRow("microdata")
            << "<div itemscope itemtype=\"https://schema.org/Product\"><h2 itemprop=\"name\">"
               "Aurora</h2><span itemprop=\"price\" content=\"89.90\">€89,90</span>"
               "<meta itemprop=\"priceCurrency\" content=\"EUR\"><link itemprop=\"availability\" "
               "href=\"https://schema.org/InStock\"><span itemprop=\"ratingValue\" "
               "content=\"4.6\">4.6</span></div>"
            << "## Aurora\n€89,90 (price: 89.90) (priceCurrency: EUR) (availability: "
               "https://schema.org/InStock) 4.6";
        // The same rule for other elements: 2024 shown as 2024 gets no brackets, while the other
        // three values differ from their text.
        QTest::newRow("time, data and meter values")
            << "<p>Posted <time datetime=\"2024-05-02T09:30\">2 May</time>, <time "
               "datetime=\"2024\">2024</time>. <data value=\"A-1\">Lamp</data> "
               "<meter value=\"0.6\">60%</meter></p>"
            << "Posted 2 May (2024-05-02T09:30), 2024. Lamp (A-1) 60% (0.6)";
        // The kept facts lose their "data-" prefix and stand before the element's text. Tracking
        // and configuration data go, as do class, id, style and event handlers.
        QTest::newRow("product facts of data attributes, others dropped")
            << "<ul><li data-product-id=\"p-59\" data-track=\"card\" data-config=\"{}\" "
               "data-price=\"99.00\" class=\"card\" id=\"c1\" style=\"color:red\" "
               "onclick=\"go()\">Lamp</li></ul><button data-variant-id=\"var-Brass\">Brass"
               "</button>"
            << "- (product-id: p-59) (price: 99.00) Lamp\n(variant-id: var-Brass) Brass";
        // The nav has a label as well, but its link shows text, so the label is not written. The
        // div contains only an empty drawing, and its label is all it has to say.
        QTest::newRow("the label of an element that shows no text")
            << "<div class=\"rating\" aria-label=\"Rated 4.6 out of 5\"><svg></svg></div>"
               "<nav aria-label=\"Main\"><a href=\"/\">Home</a></nav>"
            << "Rated 4.6 out of 5\n[Home](/)";
        // Number, submit and textarea values are text the reader sees; hidden, password and
        // checkbox values are left out. A short drop-down lists its options joined by " / ",
        // without the empty one and without marking which is selected.
        QTest::newRow("form field values")
            << "<form><label>Qty <input type=\"number\" value=\"2\"></label><input "
               "type=\"hidden\" name=\"csrf\" value=\"t0k3n\"><input type=\"password\" "
               "value=\"secret\"><input type=\"checkbox\" value=\"on\" checked><input "
               "type=\"submit\" value=\"Add to cart\"><textarea>Gift wrap</textarea><select>"
               "<option>Black</option><option selected>White</option><option></option>"
               "</select></form>"
            << "Qty 2 Add to cart Gift wrap Black / White";
        // The lambda is called on the spot to build 30 options, of which number 7 is selected;
        // that one is written and the other 29 are left out. The first "Country" in the expected
        // text is the paragraph's own word.
        QTest::newRow("a long drop-down shows its chosen option") << [] {
            QString html = QStringLiteral("<p>Country <select>");
            for (int i = 0; i < 30; ++i)
                html += QStringLiteral("<option%1>Country %2</option>")
                            .arg(i == 7 ? QStringLiteral(" selected") : QString())
                            .arg(i);
            return html + QStringLiteral("</select></p>");
        }() << "Country Country 7";
    }
    void keepsAttributeValues() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(lean(html), expected);
    }

    void dropsWhatIsNotShown_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // The style is matched regardless of case, spaces and !important, and aria-hidden hides
        // only when it is "true". The body is the exception: its own display:none does not hide
        // the page, or C and F would be missing.
        QTest::newRow("hidden blocks")
            << "<body style=\"display:none\"><p hidden>A</p><p aria-hidden=\"true\">B</p>"
               "<p aria-hidden=\"false\">C</p><div style=\"color: red; DISPLAY : none "
               "!important\"><p>D</p></div><p style=\"visibility:hidden\">E</p><p>F</p>"
               "<template><p>G</p></template><noscript><p>H</p></noscript></body>"
            << "C\nF";
        // The "</p>" within the script is part of its string and must not end the paragraph, so A
        // and B stay in one word. The fallback content of the frame, video and object goes with
        // its element.
        QTest::newRow("scripts, styles, comments, frames and media")
            << "<p>A<!-- <b>note</b> --><script>var x = '</p>';</script><style>p{}</style>B"
               "</p><iframe src=\"/v\"><p>fallback</p></iframe><video><p>No video</p></video>"
               "<object data=\"f.swf\">Flash</object>"
            << "AB";
        // The footer repeats the header's links in an ordered and nested list, so the menu must be
        // recognised by its content and not by its markup. The 60-character paragraph is also
        // written once, whereas "In stock" belongs to both lamps and stays twice.
        QTest::newRow("a repeated menu appears once, a repeated short value stays")
            << "<header><ul><li><a href=\"/world\">World</a></li><li><a href=\"/tech\">Tech</a>"
               "</li></ul></header><ul><li>Lamp one<p>In stock</p></li><li>Lamp two<p>In "
               "stock</p></li></ul><footer><ol><li><a href=\"/world\">World</a></li><li>"
               "<ul><li><a href=\"/tech\">Tech</a></li></ul></li></ol><p>" +
                   QString(60, u'z') + "</p><p>" + QString(60, u'z') + "</p></footer>"
            << "- [World](/world)\n- [Tech](/tech)\n- Lamp one\nIn stock\n- Lamp two\n"
               "In stock\n" +
                   QString(60, u'z');
    }
    void dropsWhatIsNotShown() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(lean(html), expected);
    }

    void writesThePagesFacts_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // Names are written as the page spells them, with their letter case, and in the page's
        // order. A property that holds several names, "x:title dc:title", is kept whole as one
        // name. The charset, viewport and robots entries say nothing about the content and are
        // missing.
        QTest::newRow("author metas in each form")
            << "<head><meta charset=\"utf-8\"><title>Rates hold</title>"
               "<meta name=\"viewport\" content=\"width=device-width\">"
               "<meta name=\"author\" content=\"Ana Ruiz\">"
               "<meta property=\"article:author\" content=\"https://news.example/ana\">"
               "<meta name=\"DC.creator\" content=\"Ben Okafor\">"
               "<meta name=\"dc.contributor\" content=\"Cy Lee\">"
               "<meta name=\"parsely-author\" content=\"Dee Moss\">"
               "<meta name=\"twitter:creator\" content=\"@evarose\">"
               "<meta name=\"citation_author\" content=\"Fay, G.\">"
               "<meta property=\"x:title dc:title\" content=\"Rates hold firm\">"
               "<meta name=\"robots\" content=\"index\"></head>"
            << "title: Rates hold\nauthor: Ana Ruiz\narticle:author: https://news.example/ana\n"
               "DC.creator: Ben Okafor\ndc.contributor: Cy Lee\nparsely-author: Dee Moss\n"
               "twitter:creator: @evarose\ncitation_author: Fay, G.\n"
               "x:title dc:title: Rates hold firm";
        // The title is trimmed before values are compared, so og:title repeats it and is dropped,
        // as is og:description. The two article:tag entries share one line. Of the link elements
        // only the canonical address is kept.
        QTest::newRow("page facts: each value once, a list on one line")
            << "<head><title> Desk lamp </title><meta name=\"description\" content=\"A lamp\">"
               "<meta property=\"og:title\" content=\"Desk lamp\"><meta property=\"og:"
               "description\" content=\"A lamp\"><meta name=\"keywords\" content=\"lamp, desk\">"
               "<meta property=\"article:tag\" content=\"Lamps\"><meta property=\"article:tag\" "
               "content=\"Desks\"><meta property=\"product:price:amount\" content=\"89.90\">"
               "<meta name=\"twitter:app:id:iphone\" content=\"123\"><meta itemprop=\"name\" "
               "content=\"Aurora\"><link rel=\"canonical\" href=\"https://shop.example/lamp\">"
               "<link rel=\"stylesheet\" href=\"/s.css\"></head><body><p>Hi</p></body>"
            << "title: Desk lamp\ndescription: A lamp\nkeywords: lamp, desk\narticle:tag: "
               "Lamps, Desks\nproduct:price:amount: 89.90\nname: Aurora\n"
               "canonical: https://shop.example/lamp\nHi";
    }
    void writesThePagesFacts() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(lean(html), expected);
    }

    void writesJsonLdCompactly_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        // The article is cut in three so that the page can wrap its middle part in a link, while
        // the JSON-LD holds it as one plain string.
        const QString opening = QStringLiteral("Officials said price growth had eased for a third "
                                               "month, ");
        const QString linked = QStringLiteral("while wages kept rising faster than expected");
        const QString closing = QStringLiteral(
            ". The bank kept its main rate at 4.25 per cent and said it would wait for more "
            "data before it moved again, which markets had priced in.");
        const QString article = opening + linked + closing;
        // The body must be found in the page's text even though a link interrupts it there. Only
        // that field goes: the others keep their source order, with headline before author, and
        // lose the white space between them.
        QTest::newRow("an articleBody that the page holds is left out")
            << "<head><script type=\"application/ld+json\">\n{ \"@type\": \"NewsArticle\",\n "
               "\"headline\": \"Rates hold\", \"articleBody\": \"" +
                   article + "\", \"author\": {\"name\": \"Ana Ruiz\"} }</script></head><body><p>" +
                   opening + "<a href=\"/x\">" + linked + "</a>" + closing + "</p></body>"
            << "{\"@type\":\"NewsArticle\",\"headline\":\"Rates hold\",\"author\":{\"name\":"
               "\"Ana Ruiz\"}}\n" +
                   opening + "[" + linked + "](/x)" + closing;
        // Nothing on this page repeats the long text, so dropping it would lose it. The array
        // around the two objects is kept as well.
        QTest::newRow("an articleBody the page does not hold, and a short one, stay")
            << "<script type=\"application/ld+json\">[{\"articleBody\": \"" + article +
                   "\"}, {\"text\": \"Short.\"}]</script><p>Other text.</p>"
            << "[{\"articleBody\":\"" + article + "\"},{\"text\":\"Short.\"}]\nOther text.";
        // The block is written where it stands in the page, here after the paragraph, and the
        // comment lines that wrap the JSON are removed first.
        QTest::newRow("a product's fields, unwrapped from CDATA")
            << "<p>Lamp</p><script type=\"application/ld+json\">//<![CDATA[\n{\"@type\":"
               "\"Product\",\"sku\":\"AUR-204\",\"offers\":{\"price\":\"89.90\"}}\n//]]>"
               "</script>"
            << "Lamp\n{\"@type\":\"Product\",\"sku\":\"AUR-204\",\"offers\":{\"price\":"
               "\"89.90\"}}";
        // The trailing comma makes this invalid JSON, so it cannot be rewritten compactly; the
        // text is kept, with its line break collapsed to a space.
        QTest::newRow("what is not JSON is kept as it is")
            << "<script type=\"application/ld+json\">{\"name\": \"Lamp\",\n}</script>"
            << "{\"name\": \"Lamp\", }";
    }
    void writesJsonLdCompactly() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(lean(html), expected);
    }

    // Over the prompt's limit, links lose their destinations from the end back, so that all
    // of the text reaches the model.
    void aLongPageGivesUpLinkDestinationsBeforeText() {
        QString html;
        // arg() replaces both %1 in one call, so each story has its own destination and no link is
        // shortened for being a repeat.
        for (int i = 0; i < 4; ++i)
            html += QStringLiteral("<p>Story %1 <a href=\"/stories/%1\">more</a></p>").arg(i);
        const QString whole = lean(html);
        QCOMPARE(whole, "Story 0 [more](/stories/0)\nStory 1 [more](/stories/1)\n"
                        "Story 2 [more](/stories/2)\nStory 3 [more](/stories/3)");
        // The limit is inclusive: a text of exactly that length is left whole.
        QCOMPARE(lean(html, whole.size()), whole);
        // Each line has 26 characters, so the whole is 4 × 26 + 3 = 107. At a limit of 106 the
        // last link becomes its text, which saves 14 characters and gives 93, so the other three
        // links stay.
        QCOMPARE(lean(html, whole.size() - 1),
                 "Story 0 [more](/stories/0)\nStory 1 [more](/stories/1)\n"
                 "Story 2 [more](/stories/2)\nStory 3 more");
        // Without any destinations the text still has 51 characters, far over the limit of 10. It
        // is returned in full, so a caller cannot rely on the result fitting.
        QCOMPARE(lean(html, 10), "Story 0 more\nStory 1 more\nStory 2 more\nStory 3 more");
    }

    // The input is already decoded, so the latin1 declaration in the page must not lead to a
    // second decoding. The emoji lies outside the basic plane and takes two UTF-16 units, which
    // must stay together.
    void nonAsciiTextSurvives() {
        QCOMPARE(lean(QStringLiteral("<meta charset=\"latin1\"><p>Café – 49,90 € 😀 "
                                     "欲張りなイヌ</p>")),
                 QStringLiteral("Café – 49,90 € 😀 欲張りなイヌ"));
    }
};

// Only strings are processed, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestLeanPageText)
#include "test_lean_page_text.moc"
