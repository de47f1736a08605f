/*
 * Checks the URI parser and the resolving of references against a base. Parsing is tested from
 * both sides: good texts must split into the expected parts, and bad ones must raise
 * UriFormatError with an exact message and position. Resolving is tested as text in, text out.
 * Tables hold most cases, so a new one is usually a new row.
 */
#include "utils/uri.h"

#include <QTest>

using namespace tessivo;

// Lets QTest carry the type in a table column. The macro has to stand outside any namespace, so
// the type is written with its full name.
Q_DECLARE_METATYPE(tessivo::UriReference)

namespace {

// Builds an expected value with the rarely used parts last, so most rows can leave them out. The
// order differs from that of the fields in UriReference, which has the user info before the host
// and the port before the path.
UriReference uri(QString scheme, bool hasAuthority, QString host, QString path,
                 std::optional<int> port = {}, std::optional<QString> query = {},
                 std::optional<QString> fragment = {}, QString userInfo = {}) {
    return {std::move(scheme), hasAuthority,     std::move(userInfo), std::move(host), port,
            std::move(path),   std::move(query), std::move(fragment)};
}

} // namespace

class TestUri : public QObject {
    Q_OBJECT

private slots:
    void parsesComponents_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<UriReference>("expected");
        QTest::newRow("full") << "https://user:pw@Example.com:8080/a/b?x=1&y#top"
                              << uri("https", true, "Example.com", "/a/b", 8080, "x=1&y", "top",
                                     "user:pw");
        // The scheme is turned to lower case, but the host keeps its capitals.
        QTest::newRow("scheme in capitals") << "HTTPS://A.COM" << uri("https", true, "A.COM", "");
        // "//" alone makes an authority, even with an empty host. "http:/path" below has none, and
        // the flag is what tells the two apart.
        QTest::newRow("empty host") << "https://" << uri("https", true, "", "");
        // A colon with no digits after it counts as no port, not as port 0.
        QTest::newRow("empty port") << "http://h:/" << uri("http", true, "h", "/");
        QTest::newRow("no authority") << "http:/path" << uri("http", false, "", "/path");
        QTest::newRow("rootless path") << "mailto:a@b.c" << uri("mailto", false, "", "a@b.c");
        // Without a colon there is no scheme, and without "//" no host, so the whole text is a
        // path.
        QTest::newRow("bare host name") << "example.com/x" << uri("", false, "", "example.com/x");
        QTest::newRow("network-path") << "//h/p" << uri("", true, "h", "/p");
        QTest::newRow("empty") << "" << uri("", false, "", "");
        QTest::newRow("fragment only") << "#f" << uri("", false, "", "", {}, {}, "f");
        // Escapes are checked but not decoded, and the case of their digits stays as written.
        QTest::newRow("escapes") << "http://h/%41%c3%a9" << uri("http", true, "h", "/%41%c3%a9");
        QTest::newRow("ipv6") << "http://[::1]:80/" << uri("http", true, "[::1]", "/", 80);
        QTest::newRow("ipv6 with ipv4")
            << "http://[1:2:3:4:5:6:1.2.3.4]" << uri("http", true, "[1:2:3:4:5:6:1.2.3.4]", "");
        QTest::newRow("ipvfuture") << "http://[v1.x:y]" << uri("http", true, "[v1.x:y]", "");
        // A slash before the colon means that the colon belongs to the path and does not end a
        // scheme.
        QTest::newRow("colon after slash") << "a/b:c" << uri("", false, "", "a/b:c");
    }
    void parsesComponents() {
        QFETCH(QString, text);
        QFETCH(UriReference, expected);
        QCOMPARE(parseUriReference(text), expected);
    }

    void rejectsMalformed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("space") << "https://a.com/x y"
                               << "Invalid character in URI at position 15";
        QTest::newRow("leading space") << " https://a.com"
                                       << "Invalid character in URI at position 0";
        QTest::newRow("bad escape") << "http://h/%zz"
                                    << "Invalid percent-escape in URI at position 9";
        QTest::newRow("cut escape") << "http://h/%4"
                                    << "Invalid percent-escape in URI at position 9";
        // The "?" ends the path, so the escape has one digit only. The position is that of the
        // "%", as in the two rows above.
        QTest::newRow("escape cut by query") << "http://h/%4?x"
                                             << "Invalid percent-escape in URI at position 9";
        QTest::newRow("non-ascii") << "http://h/é"
                                   << "Invalid character in URI at position 9";
        // A wrong character is reported where it stands, at 10. A port that is only too large, as
        // in the next row, is reported at its first digit, 9.
        QTest::newRow("port letters") << "http://h:8a/"
                                      << "Invalid character in URI at position 10";
        QTest::newRow("port too large") << "http://h:65536/"
                                        << "Invalid port in URI at position 9";
        // The first "@" ends the user info, so the second one stands in the host, where it is not
        // allowed.
        QTest::newRow("second at sign") << "http://a@b@c/"
                                        << "Invalid character in URI at position 10";
        QTest::newRow("bad ipv6") << "http://[1::2::3]/"
                                  << "Invalid IP literal in URI at position 7";
        QTest::newRow("unclosed ipv6") << "http://[::1/"
                                       << "Missing \"]\" in URI at position 7";
        QTest::newRow("junk after literal") << "http://[::1]x/"
                                            << "Invalid character in URI at position 12";
        // A scheme cannot start with a digit, so the text is read as a relative path. Its first
        // segment may not hold a colon, and the complaint is about the colon at 5.
        QTest::newRow("scheme starts with digit") << "1http://a"
                                                  << "Invalid character in URI at position 5";
        QTest::newRow("empty scheme") << "://a"
                                      << "Invalid character in URI at position 0";
        QTest::newRow("caret in host") << "http://a^b/"
                                       << "Invalid character in URI at position 8";
        QTest::newRow("bracket in query") << "http://a/?[x]"
                                          << "Invalid character in URI at position 10";
    }
    void rejectsMalformed() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            parseUriReference(text);
            // Reached only when nothing was thrown, so a text that is wrongly accepted fails its
            // row.
            QFAIL("parsed");
        } catch (const UriFormatError& error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    // The examples of RFC 3986 section 5.4.
    void resolvesReferences_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("target");
        const QList<std::pair<const char*, const char*>> cases{
            {"g:h", "g:h"},
            {"g", "http://a/b/c/g"},
            {"./g", "http://a/b/c/g"},
            {"g/", "http://a/b/c/g/"},
            {"/g", "http://a/g"},
            {"//g", "http://g"},
            {"?y", "http://a/b/c/d;p?y"},
            {"g?y", "http://a/b/c/g?y"},
            {"#s", "http://a/b/c/d;p?q#s"},
            {"g?y#s", "http://a/b/c/g?y#s"},
            {";x", "http://a/b/c/;x"},
            {"", "http://a/b/c/d;p?q"},
            {".", "http://a/b/c/"},
            {"./", "http://a/b/c/"},
            {"..", "http://a/b/"},
            {"../g", "http://a/b/g"},
            {"../..", "http://a/"},
            {"../../g", "http://a/g"},
            {"../../../g", "http://a/g"},
            {"/./g", "http://a/g"},
            {"/../g", "http://a/g"},
            {"g.", "http://a/b/c/g."},
            {"..g", "http://a/b/c/..g"},
            {"./../g", "http://a/b/g"},
            {"g/./h", "http://a/b/c/g/h"},
            {"g/../h", "http://a/b/c/h"},
            {"g;x=1/../y", "http://a/b/c/y"},
            {"g?y/../x", "http://a/b/c/g?y/../x"},
            {"g#s/../x", "http://a/b/c/g#s/../x"},
            {"http:g", "http:g"},
        };
        for (const auto& [reference, target] : cases)
            QTest::newRow(reference) << QString::fromUtf8(reference) << QString::fromUtf8(target);
    }
    void resolvesReferences() {
        QFETCH(QString, reference);
        QFETCH(QString, target);
        QCOMPARE(resolveReference(QStringLiteral("http://a/b/c/d;p?q"), reference), target);
    }

    void resolvesAgainstEmptyBasePath() {
        QCOMPARE(resolveReference(QStringLiteral("http://h:81"), QStringLiteral("new")),
                 QStringLiteral("http://h:81/new"));
    }
};

QTEST_GUILESS_MAIN(TestUri)
#include "test_uri.moc"
