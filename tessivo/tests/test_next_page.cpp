/*
 * Checks which address `NextPage::find` picks as the following page, given a page's HTML and its
 * own address. Before a test slot runs, Qt Test calls the slot of the same name ending in `_data`,
 * which declares the columns and fills the rows; the test slot then runs once per row. Most tests
 * share one three-column table and one check, so a new case is normally just one more row. The
 * word test has a table of its own, because it asks only whether a link was found. The rows share
 * no state and can run alone or in any order.
 */
#include "utils/next_page.h"

#include <QTest>

using namespace tessivo;

namespace {

// The page most rows start from. It is page 2, so a link to page=3 on the same path satisfies the
// page-number rule, while a link to page=2 leads back to the page itself.
const QString listing = QStringLiteral("https://shop.example/lamps?page=2");

// A row of the tables below: the page's address, its HTML, and the next page's address, or
// an empty text for none.
void addRow(const char* name, const QString& pageUrl, const QString& html, const QString& next) {
    QTest::newRow(name) << pageUrl << html << next;
}

// Must run before the first `addRow`, since Qt Test needs the columns before it takes rows. The
// order and types here must match the values that `addRow` streams in.
void addColumns() {
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("next");
}

// Fetches by column name, so these variable names must stay equal to the names given in
// `addColumns`.
void checkRow() {
    QFETCH(QString, pageUrl);
    QFETCH(QString, html);
    QFETCH(QString, next);
    // The arguments go in the opposite order to the columns: HTML first, then the address. Both
    // are QStrings, so a swap would still compile.
    const std::optional<QString> found = NextPage::find(html, pageUrl);
    // A missing result becomes an empty text, which is how rows ending in "" expect no next page.
    // On failure QCOMPARE returns only from this helper, so it has to stay the last step here and
    // in the slots that call it.
    QCOMPARE(found.value_or(QString()), next);
}

} // namespace

// Qt Test finds the tests through the meta-object, so they must be private slots, and each `_data`
// slot must keep the exact name of its test plus that suffix.
class TestNextPage : public QObject {
    Q_OBJECT

private slots:
    // Each kind of next link alone. Cursor addresses ("?after=...") keep the page-number rule
    // out of the rows that are about the other rules.
    void findsEachKindOfNextLink_data() {
        addColumns();
        const QString cursor = QStringLiteral("https://shop.example/lamps?after=c3");
        addRow("link rel=next in the head", listing,
               "<head><link rel=\"stylesheet\" href=\"/s.css\"><link rel=\"next\" "
               "href=\"/lamps?after=c3\"></head><body><p>Lamps</p></body>",
               cursor);
        // The tab between the tokens is a real one: rel is split at white space and compared
        // without regard to case, so "prefetch" beside "NEXT" does no harm.
        addRow("rel as a token list in any case", listing,
               "<head><link rel=\"prefetch\tNEXT\" href=\"/lamps?after=c3\"></head>", cursor);
        addRow("a rel=next", listing,
               "<p><a href=\"/lamps/aurora\">Aurora</a> <a rel=\"nofollow next\" "
               "href=\"/lamps?after=c3\">3</a></p>",
               cursor);
        addRow("an area rel=next", listing,
               "<map name=\"m\"><area shape=\"rect\" coords=\"0,0,9,9\" rel=\"next\" "
               "href=\"/lamps?after=c3\"></map>",
               cursor);
        addRow("Next with an arrow", listing,
               "<nav><a href=\"/lamps?before=c1\">‹ Previous</a> <a href=\"/lamps?after=c3\">"
               "Next&nbsp;›</a></nav>",
               cursor);
        // Both links hold a lone arrow. The first points back and must be passed over, so the
        // result is after=c3 and not before=c1.
        addRow("an arrow alone after a back arrow", listing,
               "<a href=\"?before=c1\">&laquo;</a><a href=\"?after=c3\">&raquo;</a>", cursor);
        addRow("an arrow with an aria-label", listing,
               "<a href=\"?after=c3\" aria-label=\"Next page\"><span aria-hidden=\"true\">»"
               "</span></a>",
               cursor);
        addRow("an icon named by its aria-label", listing,
               "<a href=\"?after=c3\" aria-label=\"Next\"><svg viewBox=\"0 0 8 8\"><path "
               "d=\"M0 0L8 4\"/></svg></a>",
               cursor);
        addRow("an icon named by its title", listing,
               "<a href=\"?after=c3\" title=\"Nächste Seite\"><i class=\"icon-right\"></i></a>",
               cursor);
        addRow("an image named by its alt", listing,
               "<a href=\"?after=c3\"><img src=\"/arrow.png\" alt=\"Next\"></a>", cursor);
        addRow("Weiter", listing, "<ul><li><a href=\"?after=c3\">Weiter</a></li></ul>", cursor);
        // The disabled class sits on a sibling item, not on an element around the link. Only the
        // link itself and the elements it lies in may rule it out.
        addRow("a disabled item before the link does not disable it", listing,
               "<ul><li class=\"page-item disabled\"><span>‹</span></li><li class=\"page-item\">"
               "<a href=\"?after=c3\">›</a></li></ul>",
               cursor);

        // Parameters are compared as a set: color and sort match although their order differs. The
        // link to page=1 is skipped because 2 + 1 = 3 is wanted. The expected address keeps the
        // link's own order, color, page, sort.
        addRow("page=2 to page=3, other parameters in another order",
               "https://shop.example/lamps?sort=price&page=2&color=red",
               "<a href=\"/lamps?color=red&amp;page=1&amp;sort=price\">1</a> "
               "<a href=\"/lamps?color=red&amp;page=3&amp;sort=price\">3</a>",
               "https://shop.example/lamps?color=red&page=3&sort=price");
        addRow("p=4 to p=5", "https://shop.example/search?q=lamp&p=4",
               "<a href=\"search?q=lamp&amp;p=5\">5</a>", "https://shop.example/search?q=lamp&p=5");
        addRow("/page/3/ to /page/4/", "https://blog.example/news/page/3/",
               "<a href=\"/news/page/2/\">2</a> <a href=\"/news/page/4/\">4</a>",
               "https://blog.example/news/page/4/");
        // A page without a number counts as page 1, so 2 is wanted. The first link also has
        // page=2, but on the path /lamps/aurora, and must not be taken.
        addRow("a first page without a number to page=2", "https://shop.example/lamps",
               "<a href=\"/lamps/aurora?page=2\">Aurora</a> <a href=\"/lamps?page=2\">2</a>",
               "https://shop.example/lamps?page=2");
        // The page's path ends in a slash and the link's does not; /news/ must still lead on to
        // /news/page/2.
        addRow("a first page without a number to /page/2", "https://blog.example/news/",
               "<a href=\"/news/page/2\">2</a>", "https://blog.example/news/page/2");
    }
    void findsEachKindOfNextLink() { checkRow(); }

    // What counts as a link named "next": the words and arrows alone, in any case and white
    // space, never a text that merely holds one.
    void readsNextWordsOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNext");
        // Small differences decide here. "Next 25" counts but "Next-gen laptops" does not, and
        // "Load more" counts while "More" alone does not. A back arrow is accepted before "Older
        // Entries", yet "« »" names no direction and is refused.
        const QList<std::pair<const char*, bool>> texts{
            {"Next", true},
            {"  next\n  PAGE ", true},
            {"Next ›", true},
            {"Next&nbsp;»", true},
            {"Next →", true},
            {"Next &gt;&gt;", true},
            {"›", true},
            {"»", true},
            {"→", true},
            {"More", false},
            {"Load more", true},
            {"Older posts", true},
            {"&laquo; Older Entries", true},
            {"Older", true},
            {"Next results", true},
            {"Go to next page", true},
            {"Next 25", true},
            {"Next page ›", true},
            {"Next 25 »", true},
            {"Weiter »", true},
            {"NÄCHSTE", true},
            {"Nächste Seite", true},
            {"Vor", true},
            {"Suivant", true},
            {"Suivante", true},
            {"Page suivante →", true},
            {"Siguiente", true},
            {"PÁGINA SIGUIENTE", true},
            {"Successivo", true},
            {"Successiva", true},
            {"Avanti", true},
            {"Pagina successiva", true},
            {"Próximo", true},
            {"Próxima", true},
            {"Próxima página", true},
            {"Volgende", true},
            {"Volgende pagina", true},
            {"Next-gen laptops", false},
            {"Next steps for a brighter home", false},
            {"Next time, bring a lamp", false},
            {"Read more", false},
            {"More lamps", false},
            {"Weiterlesen", false},
            {"Previous", false},
            {"‹", false},
            {"«", false},
            {"« »", false},
            {"3", false},
            {"Page 3", false},
            {"", false},
        };
        // The literals are UTF-8 bytes and are decoded as such, or the umlauts and arrows would
        // not match. The line break is escaped only in the row's name, to keep test output on one
        // line; the tested text keeps the real one.
        for (const auto& [text, isNext] : texts)
            QTest::newRow(QByteArray(text).replace('\n', "\\n"))
                << QString::fromUtf8(text) << isNext;
    }
    void readsNextWordsOnly() {
        QFETCH(QString, text);
        QFETCH(bool, isNext);
        // The text goes in unescaped, so entities such as &nbsp; and &gt; are decoded by the code
        // under test. The address holds a cursor and no page number, so nothing but the text can
        // make the second link a match.
        const QString html =
            "<p><a href=\"/lamps/aurora\">Aurora</a> <a href=\"/lamps?after=c3\">" + text +
            "</a></p>";
        QCOMPARE(NextPage::find(html, listing).has_value(), isNext);
    }

    // Of several next links, the first rule that gives a usable one wins, whatever their order
    // in the page; within a rule, the page's first usable one.
    void prefersTheRulesInOrder_data() {
        addColumns();
        // The four pieces have different addresses, so the result shows which rule won. The rows
        // join them from weakest to strongest, so a search that simply took the first match in the
        // page would fail.
        const QString byNumber = QStringLiteral("<a href=\"/lamps?page=3\">3</a>");
        const QString byName = QStringLiteral("<a href=\"/lamps?after=named\">Next</a>");
        const QString byAnchorRel =
            QStringLiteral("<a rel=\"next\" href=\"/lamps?after=rel\">3</a>");
        const QString byLinkRel = QStringLiteral("<link rel=\"next\" href=\"/lamps?after=link\">");
        addRow("link rel=next over all", listing,
               "<body>" + byNumber + byName + byAnchorRel + byLinkRel + "</body>",
               "https://shop.example/lamps?after=link");
        addRow("a rel=next over a name and a number", listing, byNumber + byName + byAnchorRel,
               "https://shop.example/lamps?after=rel");
        addRow("a name over a number", listing, byNumber + byName,
               "https://shop.example/lamps?after=named");
        // Three links are unusable: a bare fragment, a script, and page=2, which is the page
        // itself. The fourth, after=one, is the first usable one and wins over after=two.
        addRow("the first usable link of a rule", listing,
               "<a rel=\"next\" href=\"#\">3</a><a rel=\"next\" href=\"javascript:void(0)\">3</a>"
               "<a rel=\"next\" href=\"?page=2\">3</a><a rel=\"next\" href=\"?after=one\">3</a>"
               "<a rel=\"next\" href=\"?after=two\">3</a>",
               "https://shop.example/lamps?after=one");
        // Both link elements match the strongest rule, but one address is empty and the other is
        // not http. The search must go on to the weaker rules, where page=3 follows page=2.
        addRow("a rule without a usable link gives way to the next", listing,
               "<head><link rel=\"next\" href=\"\"><link rel=\"next\" href=\"mailto:a@b.example\">"
               "</head><body>" +
                   byNumber + "</body>",
               "https://shop.example/lamps?page=3");
    }
    void prefersTheRulesInOrder() { checkRow(); }

    // Links are read as a browser reads them.
    void resolvesLinksAsABrowser_data() {
        addColumns();
        // The path is resolved before the page numbers are compared: from /c/, "../c/lamps" gives
        // /c/lamps, the page's own path.
        addRow("a relative path", "https://shop.example/c/lamps?page=2",
               "<a href=\"../c/lamps?page=3\">3</a>", "https://shop.example/c/lamps?page=3");
        // Starting in /c/, "." stays, ".." goes up to /, "d/.." cancels out, and "lamps" gives
        // /lamps.
        addRow("dot segments", "https://shop.example/c/lamps?page=2",
               "<a rel=\"next\" href=\"./.././d/../lamps?after=c3\">3</a>",
               "https://shop.example/lamps?after=c3");
        // The result lies on another host than the page. A rel=next link may lead there, while the
        // page-number rule refuses a different host.
        addRow("a base href", listing,
               "<head><base href=\"https://cdn.shop.example/catalog/\"></head><body><a "
               "rel=\"next\" href=\"lamps?after=c3\">3</a></body>",
               "https://cdn.shop.example/catalog/lamps?after=c3");
        // The first base has no href and is passed over. "/catalog/" is then resolved against the
        // page's address, and "/other/" has no effect.
        addRow("the first base href only, relative to the page", listing,
               "<head><base target=\"_top\"><base href=\"/catalog/\"><base href=\"/other/\">"
               "</head><link rel=\"next\" href=\"lamps?after=c3\">",
               "https://shop.example/catalog/lamps?after=c3");
        addRow("entities in an href", "https://shop.example/lamps?cat=7&page=2",
               "<a href=\"/lamps?cat=7&amp;page=3\">3</a>",
               "https://shop.example/lamps?cat=7&page=3");
        addRow("the fragment left out", listing,
               "<link rel=\"next\" href=\"/lamps?after=c3#results\">",
               "https://shop.example/lamps?after=c3");
        // Outer white space is trimmed, and the tab inside is removed rather than encoded, so
        // "?\tafter" becomes "?after".
        addRow("white space around and in an href", listing,
               "<link rel=\"next\" href=\" \n/lamps?\tafter=c3\n \">",
               "https://shop.example/lamps?after=c3");
        // The letter ü becomes its two UTF-8 bytes, %C3%BC, the space becomes %20, and the
        // brackets become %5B and %5D.
        addRow("spaces and other letters percent-encoded", listing,
               "<link rel=\"next\" href=\"/suche?q=grüne lampe&amp;n=[3]\">",
               "https://shop.example/suche?q=gr%C3%BCne%20lampe&n=%5B3%5D");
        // Once C++ has read the escapes, the href is \lamps\more?after=a\b. Backslashes in the
        // path turn into slashes; the one after the question mark is data and becomes %5C.
        addRow("a backslash before the query", listing,
               "<link rel=\"next\" href=\"\\lamps\\more?after=a\\b\">",
               "https://shop.example/lamps/more?after=a%5Cb");
        // The address has no path, so "/" is put in before the query. Port 443 is the default for
        // https and is dropped.
        addRow("scheme and host in lower case, no default port", listing,
               "<link rel=\"next\" href=\"HTTPS://Shop.Example:443?after=c3\">",
               "https://shop.example/?after=c3");
        addRow("a network-path reference", listing,
               "<link rel=\"next\" href=\"//shop.example/lamps?after=c3\">",
               "https://shop.example/lamps?after=c3");
        addRow("a Unicode host in punycode", listing,
               "<link rel=\"next\" href=\"https://bücher.example/liste?nach=3\">",
               "https://xn--bcher-kva.example/liste?nach=3");
    }
    void resolvesLinksAsABrowser() { checkRow(); }

    void findsNoNextPageWhereThereIsNone_data() {
        addColumns();
        addRow("an empty page", listing, "", "");
        addRow("no links", listing, "<h1>Lamps</h1><p>Aurora, 89.90</p>", "");
        addRow("rel=prev", listing,
               "<link rel=\"prev\" href=\"/lamps?page=1\"><a rel=\"prev\" href=\"/lamps?page=1\">"
               "‹</a>",
               "");
        // This link would pass by its name and by its number, 3 after 2. The rel value must
        // overrule both.
        addRow("a link marked prev, whatever its name or number", listing,
               "<a rel=\"previous\" href=\"/lamps?page=3\">Next</a>", "");
        addRow("an article link that starts with Next", listing,
               "<h2><a href=\"/blog/next-gen-lamps\">Next-gen laptops</a></h2><h2><a "
               "href=\"/blog/next-steps\">Next steps for a brighter home</a></h2>",
               "");
        // "#page-3" stays on the same page despite its number. The script address has a leading
        // space and mixed case, so the scheme can be recognised only after trimming and without
        // regard to case.
        addRow("links to nowhere", listing,
               "<a href=\"#\">Next</a><a href=\"#page-3\">Next</a><a href=\"\">Next</a>"
               "<a href=\"javascript:void(0)\">Next</a><a href=\" JavaScript:go(3)\">»</a>"
               "<a>Next</a>",
               "");
        addRow("a link to another scheme", listing,
               "<a href=\"mailto:shop@example.com\">Next</a><a href=\"ftp://shop.example/3\">"
               "Next</a>",
               "");
        addRow("aria-disabled", listing, "<a href=\"?after=c3\" aria-disabled=\"true\">Next</a>",
               "");
        // The first link is ruled out by the list item around it, the second by its own class,
        // where "disabled" is only the end of a longer name. Its page=3 would otherwise match.
        addRow("in an element of a disabled class", listing,
               "<ul class=\"pagination\"><li class=\"page-item disabled\"><a class=\"page-link\" "
               "href=\"?after=c3\">Next</a></li><li><a class=\"pager__next--disabled\" "
               "href=\"/lamps?page=3\">3</a></li></ul>",
               "");
        // The first link equals the page's address only after the scheme and host are lowered and
        // the port and fragment dropped, so the comparison must use the cleaned address.
        addRow("a link back to the page itself", listing,
               "<link rel=\"next\" href=\"HTTPS://SHOP.example:443/lamps?page=2#top\">"
               "<a href=\"?page=2\">Next</a>",
               "");
        addRow("a page number two ahead", listing, "<a href=\"/lamps?page=4\">4</a>", "");
        // The page counts as page 1, so both links carry the wanted 2. One is on another path, and
        // the other has a further segment after the number.
        addRow("the next number on another path", "https://shop.example/lamps",
               "<a href=\"/desks?page=2\">2</a><a href=\"/lamps/page/2/x\">2</a>", "");
        addRow("the next number with another parameter changed",
               "https://shop.example/lamps?q=lamp&page=2", "<a href=\"?q=desk&amp;page=3\">3</a>",
               "");
        // The link drops sort=price, so it may belong to a different listing; its number alone is
        // not enough.
        addRow("the next number without a parameter of the page",
               "https://shop.example/lamps?sort=price&page=2", "<a href=\"?page=3\">3</a>", "");
        addRow("the next number on another host", listing,
               "<a href=\"https://other.example/lamps?page=3\">3</a>", "");
        // Nothing is returned for such a page, not even the second link, which is a complete https
        // address named "Next".
        addRow(
            "a page address that is not http", "file:///home/a/lamps.html",
            "<link rel=\"next\" href=\"lamps-2.html\"><a href=\"https://shop.example/\">Next</a>",
            "");
    }
    void findsNoNextPageWhereThereIsNone() { checkRow(); }
};

// Supplies a main function with a QCoreApplication, so the tests need no display. The moc output
// is included after it because a class with Q_OBJECT that is defined in a .cpp needs its generated
// code in the same translation unit.
QTEST_GUILESS_MAIN(TestNextPage)
#include "test_next_page.moc"
