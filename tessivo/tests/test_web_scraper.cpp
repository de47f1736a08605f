/*
 * Runs WebScraper against a small HTTP server inside the test and checks what comes back: decoded
 * text, mapped errors, the requests sent and the lines logged. In most tests a row supplies the
 * response for /page, the scraper fetches it, and the test compares the returned text or the full
 * text of the exception. Helpers build ordinary, raw, compressed and redirecting responses. The
 * server notes its requests in order, which lets some tests check redirects and headers from the
 * other side.
 */
#include "await_task.h"
#include "captured_log.h"
#include "http_test_server.h"
#include "scraping/web_scraper.h"
#include <tessivo/exceptions.h>
#include <tessivo/logger.h>

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <zlib.h>

using namespace tessivo;
using namespace std::chrono_literals;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;

// Lets a table row hold the response that the server is to give.
Q_DECLARE_METATYPE(testsupport::HttpResponse)

namespace {

// windowBits picks the wrapper: 16 + 15 gzip, 15 zlib, -15 raw deflate.
QByteArray compress(const QByteArray& data, int windowBits) {
    // The zeroed struct has null allocator pointers, which tell zlib to use its own allocator.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can have with these settings, so it is called
    // after the init. With that much room, one deflate call with Z_FINISH completes the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer to the bytes really written, which must be read from the stream before
    // deflateEnd.
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Adds no Content-Type of its own, so a row that gives no headers tests a page without one.
HttpResponse page(QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers = {},
                  int status = 200) {
    HttpResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.body = std::move(body);
    return response;
}

// The bytes stand for the whole answer, status line and headers included, so a row can send broken
// or incomplete HTTP.
HttpResponse raw(QByteArray bytes) {
    HttpResponse response;
    response.raw = std::move(bytes);
    return response;
}

HttpResponse redirect(QByteArray location, int status = 302) {
    return page({}, {{"Location", location}}, status);
}

// A port on which nothing listens.
quint16 closedPort() {
    // The system picks a free port, and the probe closes it again when the function returns, so a
    // connection to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QString failureText(WebScraper& scraper, const QString& url) {
    try {
        testsupport::awaitTask(scraper.scrapeUrl(url));
    } catch (const std::exception& e) {
        return errorText(e);
    }
    // Returned instead of failing here, so the caller's comparison shows that the scrape went
    // through.
    return QStringLiteral("(no failure)");
}

// Every case's page is served at /page; these routes are there for redirects to reach.
void addCommonRoutes(HttpTestServer& server) {
    server.route("/ok", [](const HttpRequest&) { return HttpResponse::html("<p>ok</p>"); });
    server.route("/missing", [](const HttpRequest&) { return page("gone", {}, 404); });
    // Redirects to itself, so only the scraper's own limit ends the chain.
    server.route("/loop", [](const HttpRequest&) { return redirect("/loop"); });
    server.route("/never", [](const HttpRequest&) {
        HttpResponse response;
        response.neverAnswer = true;
        return response;
    });
}

} // namespace

class TestWebScraper : public QObject {
    Q_OBJECT

private slots:
    void returnsDecodedBody_data() {
        // The two bytes c3 a9 are "é" in UTF-8. The compressed rows use the same page, so they
        // test decompressing and decoding together.
        const QByteArray html = "<html><body>caf\xc3\xa9</body></html>";
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<QString>("expected");
        QTest::newRow("html utf-8") << HttpResponse::html(html) << "<html><body>café</body></html>";
        QTest::newRow("other 2xx status")
            << page("<p>x</p>", {{"Content-Type", "text/html"}}, 203) << "<p>x</p>";
        QTest::newRow("xml") << page("<a/>", {{"Content-Type", "application/xml"}}) << "<a/>";
        // The declared type decides, not the body: JSON passes as text/plain, while the error
        // table refuses it as application/json.
        QTest::newRow("json labelled text/plain")
            << page("{\"a\":1}", {{"Content-Type", "text/plain"}}) << "{\"a\":1}";
        QTest::newRow("no content type, anything") << page("{\"a\":\xc3\xa9}") << "{\"a\":é}";
        // An octet-stream is accepted when its body looks like HTML, whatever the case of the tag
        // and despite leading spaces. The body itself comes back unchanged.
        QTest::newRow("octet-stream that looks like html")
            << page("  <!DocType HTML><p>x", {{"Content-Type", "application/octet-stream"}})
            << "  <!DocType HTML><p>x";
        QTest::newRow("octet-stream with a title")
            << page("x <TITLE>t</TITLE>", {{"Content-Type", "application/octet-stream"}})
            << "x <TITLE>t</TITLE>";
        QTest::newRow("iso-8859-1")
            << page("caf\xe9", {{"Content-Type", "text/html; charset=ISO-8859-1"}}) << "café";
        QTest::newRow("latin-1") << page("caf\xe9",
                                         {{"Content-Type", "text/html; charset=latin-1"}})
                                 << "café";
        // This charset is not converted. The byte 80 is not valid UTF-8 on its own, so it becomes
        // the replacement character. The literal is split because "b" would otherwise be read as
        // part of the hex escape.
        QTest::newRow("windows-1252 is lenient utf-8")
            << page("a\x80"
                    "b",
                    {{"Content-Type", "text/html; charset=windows-1252"}})
            << "a\uFFFDb";
        // The quotes keep the charset from being recognised. As Latin-1 the byte e9 would have
        // given "é".
        QTest::newRow("quoted charset is lenient utf-8")
            << page("caf\xe9", {{"Content-Type", "text/html; charset=\"iso-8859-1\""}})
            << "caf\uFFFD";
        // The capital letter keeps the parameter from being found, so the bytes are read as UTF-8.
        // As Latin-1 they would have given two characters in place of "é".
        QTest::newRow("capital Charset is strict utf-8")
            << page("caf\xc3\xa9", {{"Content-Type", "text/html; Charset=ISO-8859-1"}}) << "café";
        QTest::newRow("invalid utf-8, client decodes declared utf-8")
            << page("a\xe9"
                    "b",
                    {{"Content-Type", "text/html; charset=utf-8"}})
            << "a\uFFFDb";
        QTest::newRow("cut utf-8, client decodes declared utf-8")
            << page("ab\xc3", {{"Content-Type", "text/html; charset=utf-8"}}) << "ab\uFFFD";
        // The same bytes as two rows above, but with no charset declared. Here e9 is read as
        // Latin-1 "é" and not replaced.
        QTest::newRow("invalid utf-8, client falls back to latin-1")
            << page("a\xe9"
                    "b",
                    {{"Content-Type", "text/html"}})
            << "aéb";
        QTest::newRow("gzip") << page(compress(html, 16 + MAX_WBITS),
                                      {{"Content-Type", "text/html"}, {"Content-Encoding", "gzip"}})
                              << "<html><body>café</body></html>";
        QTest::newRow("deflate") << page(compress(html, MAX_WBITS),
                                         {{"Content-Encoding", "deflate"}})
                                 << "<html><body>café</body></html>";
        // Deflate without the zlib wrapper, which some servers send under the same name. The
        // capital "D" also shows that the coding name is matched without regard to case.
        QTest::newRow("raw deflate")
            << page(compress(html, -MAX_WBITS), {{"Content-Encoding", "Deflate"}})
            << "<html><body>café</body></html>";
        // Codings are listed in the order they were applied. The inner call makes the zlib stream
        // and the outer one wraps it in gzip, so the reader must undo gzip first.
        QTest::newRow("gzip over deflate")
            << page(compress(compress(html, MAX_WBITS), 16 + MAX_WBITS),
                    {{"Content-Encoding", "deflate, gzip"}})
            << "<html><body>café</body></html>";
        // "ok" is resolved against /page and gives /ok.
        QTest::newRow("relative redirect") << redirect("ok", 301) << "<p>ok</p>";
        // The dot segments are removed before the request: /missing/../ok becomes /ok. Asking for
        // /missing would end in a 404.
        QTest::newRow("absolute redirect") << redirect("/missing/../ok", 308) << "<p>ok</p>";
    }
    void returnsDecodedBody() {
        QFETCH(HttpResponse, response);
        QFETCH(QString, expected);
        HttpTestServer server;
        addCommonRoutes(server);
        // The handler captures a copy of the response, so it does not depend on the fetched
        // variable.
        server.route("/page", [response](const HttpRequest&) { return response; });
        WebScraper scraper;
        QCOMPARE(testsupport::awaitTask(scraper.scrapeUrl(server.url("/page"))), expected);
    }

    // {server} is the test server's address, {closed} one where nothing listens, {qt} any
    // text (Qt's own error message).
    void failsWithMappedError_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<QString>("expected");
        const QString page200 = "{server}/page";
        // For rows whose request does not reach /page. The column still needs a value.
        const HttpResponse none = page("unused");

        QTest::newRow("not http")
            << "ftp://h/x" << none
            << "URLValidationException: Invalid URL format\nContext: URL must be a valid HTTP or "
               "HTTPS URL\nInvalid URL: ftp://h/x";
        // The scraper does not trim, unlike URLValidator, which accepts a URL with spaces around
        // it. The message repeats the URL with both spaces.
        QTest::newRow("surrounding spaces")
            << " {server}/page " << none
            << "URLValidationException: Invalid URL format\nContext: URL must be a valid HTTP or "
               "HTTPS URL\nInvalid URL:  {server}/page ";
        QTest::newRow("no authority")
            << "http:/page" << none
            << "URLValidationException: Invalid URL format\nContext: URL must be a valid HTTP or "
               "HTTPS URL\nInvalid URL: http:/page";
        QTest::newRow("connection refused")
            << "{closed}/page" << none
            << "ScrapingException: Network connection failed\nContext: Socket error: {qt}\n"
               "Failed URL: {closed}/page";
        // Qt 6.4 reports a peer that breaks HTTP/1.1 framing as a closed connection.
        QTest::newRow("malformed status line")
            << page200 << raw("garbage\r\n\r\n")
            << "ScrapingException: Network connection failed\nContext: Socket error: {qt}\n"
               "Failed URL: {server}/page";
        // Promises 100 bytes and sends 5. The short body must not pass for a complete page.
        QTest::newRow("body cut short")
            << page200 << raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort")
            << "ScrapingException: Network connection failed\nContext: Socket error: {qt}\n"
               "Failed URL: {server}/page";
        // The escaped space gets past the scraper's own parser but not past Qt, so the context
        // holds Qt's words.
        QTest::newRow("host Qt cannot use")
            << "http://a%20b/" << none
            << "URLValidationException: Invalid URL format\nContext: Format error: {qt}\n"
               "Invalid URL: http://a%20b/";
        // Only the first 200 of the 500 characters are quoted, followed by "...".
        QTest::newRow("404 with a long body")
            << page200 << page(QByteArray(500, 'x'), {}, 404)
            << "ScrapingException: HTTP 404 Not Found\nContext: Response body: " +
                   QString(200, u'x') + "...\nFailed URL: {server}/page (Status: 404)";
        QTest::newRow("410")
            << page200 << page("removed", {}, 410)
            << "ScrapingException: HTTP 410 Gone\nContext: Response body: removed\nFailed URL: "
               "{server}/page (Status: 410)";
        // Error bodies are decoded by their charset too: e9 and e0 become "é" and "à".
        QTest::newRow("500 with a latin-1 body")
            << page200
            << page("d\xe9j\xe0", {{"Content-Type", "text/plain; charset=iso-8859-1"}}, 500)
            << "ScrapingException: HTTP request failed with status 500\nContext: Response body: "
               "déjà\nFailed URL: {server}/page (Status: 500)";
        // A 3xx status without a Location cannot be followed, so it gets the same message as when
        // following is turned off.
        QTest::newRow("304 without location")
            << page200 << page({}, {}, 304)
            << "ScrapingException: Redirect not followed\nContext: Received redirect status 304 "
               "but redirect following is disabled\nFailed URL: {server}/page (Status: 304)";
        QTest::newRow("json")
            << page200 << HttpResponse::json("{\"a\":1}")
            << "ScrapingException: Content type is not HTML or XML\nContext: Content-Type: "
               "application/json; charset=UTF-8\nFailed URL: {server}/page (Status: 200)";
        // Unlike the rows with a status, a body that cannot be unpacked is reported by URL only.
        QTest::newRow("corrupt gzip")
            << page200 << page("not gzip", {{"Content-Encoding", "gzip"}})
            << "ScrapingException: Failed to decompress the response body\nContext: "
               "Content-Encoding: gzip\nFailed URL: {server}/page";
        // Names the page that failed, /missing, and not the one first asked for.
        QTest::newRow("redirect to a failing page")
            << page200 << redirect("/missing")
            << "ScrapingException: HTTP 404 Not Found\nContext: Response body: "
               "gone\nFailed URL: {server}/missing (Status: 404)";
        // A bad target is an error of the page that sent it. The text of the inner exception
        // becomes the context, and the failed URL is /page.
        QTest::newRow("redirect to an unsupported scheme")
            << page200 << redirect("ftp://h/x")
            << "ScrapingException: Unexpected error during HTTP request\nContext: Error: "
               "URLValidationException: Invalid URL format\nContext: URL must be a valid HTTP or "
               "HTTPS URL\nInvalid URL: ftp://h/x\nFailed URL: {server}/page";
        // The position counts within the Location value: "/" is 0, "a" 1 and the space 2. The
        // invalid URL is nevertheless given as /page.
        QTest::newRow("malformed location")
            << page200 << redirect("/a b")
            << "URLValidationException: Invalid URL format\nContext: Format error: Invalid "
               "character in URI at position 2\nInvalid URL: {server}/page";
        // The step from /page to /loop is the first redirect and nine more follow. The answer that
        // would need an eleventh is the one reported.
        QTest::newRow("redirect loop")
            << page200 << redirect("/loop")
            << "ScrapingException: Redirect limit reached\nContext: Stopped after following 10 "
               "redirects\nFailed URL: {server}/loop (Status: 302)";
        QTest::newRow("never answers")
            << "{server}/never" << none
            << "TimeoutException: HTTP request timed out\nContext: The server did not respond "
               "within 1 seconds\nOperation: HTTP GET request to {server}/never\nTimeout: 1s";
        // The timeout names /page, the URL first asked for, even though /never is what did not
        // answer.
        QTest::newRow("redirect that times out")
            << page200 << redirect("/never")
            << "TimeoutException: HTTP request timed out\nContext: The server did not respond "
               "within 1 seconds\nOperation: HTTP GET request to {server}/page\nTimeout: 1s";
    }
    void failsWithMappedError() {
        QFETCH(QString, url);
        QFETCH(HttpResponse, response);
        QFETCH(QString, expected);
        HttpTestServer server;
        addCommonRoutes(server);
        server.route("/page", [response](const HttpRequest&) { return response; });
        // The ports are known only at run time, so the rows use placeholders that fill() replaces
        // in both the URL and the expected text.
        const QString serverUrl = server.url(QString()),
                      closedUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        auto fill = [&](QString text) {
            return text.replace("{server}", serverUrl).replace("{closed}", closedUrl);
        };
        // The expected text is escaped first, so its dots and brackets match literally. The
        // placeholder was escaped with it, so it has to be looked for in its escaped form.
        const QString pattern = QRegularExpression::escape(fill(expected))
                                    .replace(QRegularExpression::escape("{qt}"), ".+");
        // The short timeout keeps the rows that never get an answer quick, and it is the "1s" in
        // their messages.
        WebScraper scraper(1s);
        const QString text = failureText(scraper, fill(url));
        // Anchored at both ends, so extra text before or after the expected message fails too.
        QVERIFY2(QRegularExpression('^' + pattern + '$').match(text).hasMatch(), qPrintable(text));
    }

    // The body is refused past maxPageBytes, whether declared, received or decompressed.
    void refusesTooLargePages_data() {
        QTest::addColumn<HttpResponse>("response");
        // The limit is 50 * 1024 * 1024 = 52428800 bytes and the header declares one more. Only
        // "<p>" is sent, so the refusal must come from the header.
        QTest::newRow("declared") << raw("HTTP/1.1 200 OK\r\nContent-Length: 52428801\r\n\r\n<p>");
        // Without a Content-Length the size shows only as data arrives, so the scraper has to
        // count what it receives.
        QTest::newRow("received") << raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" +
                                         QByteArray(WebScraper::maxPageBytes + 1, 'x'));
        // Repeated spaces compress to a small fraction of their size, so the body passes the limit
        // only while it is unpacked.
        QTest::newRow("decompressed")
            << page(compress(QByteArray(WebScraper::maxPageBytes + 1, ' '), 16 + MAX_WBITS),
                    {{"Content-Encoding", "gzip"}});
    }
    void refusesTooLargePages() {
        QFETCH(HttpResponse, response);
        HttpTestServer server;
        server.route("/page", [response](const HttpRequest&) { return response; });
        WebScraper scraper;
        QCOMPARE(failureText(scraper, server.url("/page")),
                 "ScrapingException: Page is too large\nContext: The response body exceeds 50 "
                 "MiB\nFailed URL: " +
                     server.url("/page"));
    }

    void followsRedirectsUpToTheBound() {
        HttpTestServer server;
        addCommonRoutes(server);
        server.route("/old", [](const HttpRequest&) { return redirect("/new", 301); });
        server.route("/new", [](const HttpRequest&) { return redirect("ok", 307); });
        WebScraper scraper;
        QCOMPARE(testsupport::awaitTask(scraper.scrapeUrl(server.url("/old"))), "<p>ok</p>");
        // Only the first line is compared, since the full text is checked in the error table.
        QCOMPARE(failureText(scraper, server.url("/loop")).section(u'\n', 0, 0),
                 "ScrapingException: Redirect limit reached");
        QList<QByteArray> paths;
        for (const HttpRequest& request : server.requests())
            paths << request.path();
        // The first fetch takes three requests. The second sends the first /loop request and ten
        // redirected ones, 11 in all, and no twelfth once the limit is reached.
        QCOMPARE(paths,
                 (QList<QByteArray>{"/old", "/new", "/ok"}) + QList<QByteArray>(11, "/loop"));
    }

    void leavesRedirectsWhenFollowingIsOff() {
        HttpTestServer server;
        addCommonRoutes(server);
        server.route("/old", [](const HttpRequest&) { return redirect("/ok", 301); });
        // The last argument turns following off. The other values are spelled out only to reach
        // it.
        WebScraper scraper(30s, WebScraper::defaultUserAgent(), {}, false);
        QCOMPARE(failureText(scraper, server.url("/old")).section(u'\n', 0, 1),
                 "ScrapingException: Redirect not followed\nContext: Received redirect status 301 "
                 "but redirect following is disabled");
        // One request proves that /ok was not fetched in the background either.
        QCOMPARE(server.requests().size(), 1);
    }

    // Checks the headers as the server receives them, since their order and the replacing of
    // defaults cannot be seen from the scraper's result.
    void sendsHeadersInOrder() {
        HttpTestServer server;
        server.setFallback([](const HttpRequest&) {
            HttpResponse response = HttpResponse::html("<p>x</p>");
            // Sent with every answer, so that the second request of the same scraper would show a
            // cookie if the scraper kept them.
            response.headers.emplace_back("Set-Cookie", "session=1; Path=/");
            return response;
        });
        WebScraper plain;
        testsupport::awaitTask(plain.scrapeUrl(server.url("/a")));
        testsupport::awaitTask(plain.scrapeUrl(server.url("/b")));
        // "accept-language" differs from the default only in case, so it must replace it and not
        // be sent twice. X-Extra has no default and is added.
        WebScraper custom(30s, QStringLiteral("Custom/2"),
                          {{QStringLiteral("accept-language"), QStringLiteral("de")},
                           {QStringLiteral("X-Extra"), QStringLiteral("1")}});
        testsupport::awaitTask(custom.scrapeUrl(server.url("/c")));

        const QList<QByteArray> ours{"user-agent",      "accept",     "accept-language",
                                     "accept-encoding", "connection", "upgrade-insecure-requests",
                                     "x-extra"};
        // Keeps the headers listed above in the order received and drops others, such as Host,
        // that are not under test. Names become lower case, because HTTP ignores their case.
        auto ourHeaders = [&](const HttpRequest& request) {
            QList<std::pair<QByteArray, QByteArray>> seen;
            for (const auto& [name, value] : request.headers)
                if (ours.contains(name.toLower()))
                    seen.append({name.toLower(), value});
            return seen;
        };
        const QList<std::pair<QByteArray, QByteArray>> expected{
            {"user-agent", "Tessivo/1.0 (+https://github.com/veltrane/tessivo)"},
            {"accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
            {"accept-language", "en-US,en;q=0.9"},
            {"accept-encoding", "gzip, deflate"},
            {"connection", "keep-alive"},
            {"upgrade-insecure-requests", "1"}};
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].method, "GET");
        QCOMPARE(ourHeaders(requests[0]), expected);
        // An empty value means that no cookie came back, although the same scraper had just been
        // given one.
        QCOMPARE(requests[1].header("cookie"), QByteArray());
        auto customExpected = expected;
        // Replaced values keep the place of the default, and the extra header comes last.
        customExpected[0].second = "Custom/2";
        customExpected[2].second = "de";
        customExpected.emplace_back("x-extra", "1");
        QCOMPARE(ourHeaders(requests[2]), customExpected);
    }

    void logsAtInfo_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("line");
        QTest::newRow("url that does not parse")
            << "http://a b/"
            << "[INFO] WebScraper: Something went wrong with validating http://a b/: Invalid "
               "character in URI at position 8";
        QTest::newRow("body that is not utf-8")
            << "{server}/page"
            << "[INFO] WebScraper: Failed to decode response from {server}/page (status 200, 3 "
               "bytes): invalid UTF-8 byte sequence";
        // The URL must be logged as given. Decoding %2F would show a slash and so another query.
        QTest::newRow("url with percent escapes")
            << "{server}/page?x=a%2Fb"
            << "[INFO] WebScraper: Failed to decode response from {server}/page?x=a%2Fb "
               "(status 200, 3 bytes): invalid UTF-8 byte sequence";
    }
    void logsAtInfo() {
        QFETCH(QString, url);
        QFETCH(QString, line);
        HttpTestServer server;
        // The byte e9 before "z" is not valid UTF-8, which is what the two /page rows need. The
        // body has three bytes, the number in their messages.
        server.route("/page", [](const HttpRequest&) { return HttpResponse::html("a\xe9z"); });
        const QString serverUrl = server.url(QString());
        // Capturing starts before the scrape, so that its line is not missed.
        testsupport::CapturedLog log;
        WebScraper scraper;
        try {
            // The returned text does not matter here. The first row throws because its URL does
            // not parse, and the log line must have been written before that.
            testsupport::awaitTask(scraper.scrapeUrl(url.replace("{server}", serverUrl)));
        } catch (const URLValidationException&) {
        }
        const QStringList lines = log.out().split(u'\n', Qt::SkipEmptyParts);
        // Exactly one line, so a failure is not logged twice and a normal fetch adds nothing.
        QCOMPARE(lines.size(), 1);
        // Each line starts with the time, which changes from run to run, so only the rest is
        // compared.
        QVERIFY2(lines[0].endsWith("] " + line.replace("{server}", serverUrl)),
                 qPrintable(lines[0]));
    }
};

QTEST_GUILESS_MAIN(TestWebScraper)
#include "test_web_scraper.moc"
