/*
 * Runs JavaScriptScraper end to end: a local HttpTestServer serves small pages built for each
 * case, and a real browser process loads them. initTestCase registers the routes and builds one
 * renderer that many tests share, so its browser stays up between them; tests that kill, close,
 * time out or count launches build their own with makeRenderer. Reads are coroutines that
 * awaitTask runs to their end, and failureOf turns an expected exception into a value to inspect.
 * Since the shared browser starts only on first use, the process counts depend on which tests ran
 * before.
 */
#include "await_task.h"
#include "http_test_server.h"
#include "scraping/cdp/browser.h"
#include "scraping/javascript_scraper.h"
#include <tessivo/exceptions.h>

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <optional>
#include <unistd.h>

using namespace tessivo;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

// Short waits keep the suite fast; the behaviour under test does not depend on their length.
constexpr auto settleWait = 50ms;
// Also a yardstick: pageSendingItselfOnIsFollowed demands its result in under half of this, 5 s.
constexpr auto defaultTimeout = 10s;

// An empty executable leaves the renderer to search PATH for a browser, which the second row of
// launchFailure relies on. The default Viewport is where the 1366x768 in the expected titles comes
// from.
std::unique_ptr<JavaScriptScraper> makeRenderer(std::chrono::milliseconds timeout = defaultTimeout,
                                                QString executable = {}) {
    return std::make_unique<JavaScriptScraper>(timeout, true, cdp::Viewport{},
                                               JavaScriptScraper::defaultUserAgent(), settleWait,
                                               std::move(executable));
}

// Only Failure is caught: another exception type leaves this function and fails the test, and a
// task that ends normally gives nullopt. Failure comes first in the template list so that callers
// name it alone and T is deduced from the task.
template <typename Failure, typename T> std::optional<Failure> failureOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const Failure& failure) {
        // The copy outlives the handler but has the static type Failure, so anything a derived
        // exception adds is cut off.
        return failure;
    }
    return std::nullopt;
}

// Browser processes started by this test process, each through a launcher of its own.
int childBrowserCount() {
    // Both sets are filled in one pass and joined afterwards, because a browser's launcher may be
    // listed after the browser itself.
    QHash<qint64, qint64> parents;
    QSet<qint64> browsers;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Directories that are not processes have no stat file, and a process may end between the
        // listing and this open; both are skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name stands in parentheses and may itself hold spaces or a ')', so fields
        // are counted from behind the last one. From "42 (a b) S 7 ..." this leaves "S 7 ...",
        // where field 1 is the parent's pid, 7.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        parents.insert(entry.toLongLong(), fields.value(1).toLongLong());
        if (text.contains("(chromium)"))
            browsers.insert(entry.toLongLong());
    }
    // The test process must be exactly two levels up: test, launcher, browser. Helpers that the
    // browser starts carry the same name, but their grandparent is the launcher, so they are not
    // counted. An unknown pid gives parent 0, which never equals getpid().
    return static_cast<int>(std::count_if(browsers.begin(), browsers.end(), [&](qint64 pid) {
        return parents.value(parents.value(pid)) == getpid();
    }));
}

// Sets PATH for one test and puts it back however the test ends.
class PathOverride {
public:
    // The old value is read in the initialiser list, before the body overwrites it.
    explicit PathOverride(const QByteArray& path)
        : _original(qgetenv("PATH")) {
        qputenv("PATH", path);
    }
    ~PathOverride() { qputenv("PATH", _original); }

private:
    QByteArray _original;
};

// Signal 0 delivers nothing and only asks whether the pid can be signalled. A process that has
// ended but has not been waited for still answers, so false also means that it was reaped.
bool processExists(qint64 pid) {
    return kill(static_cast<pid_t>(pid), 0) == 0;
}

// Waits for initialize() first, because browser() is null until a launch has succeeded. Comparing
// the list from before a read with the one after it shows whether the read closed its tab.
QStringList pageTargets(JavaScriptScraper& renderer) {
    awaitTask(renderer.initialize());
    return awaitTask(renderer.browser()->pageTargetIds());
}

// Gives a QByteArray so that contentPage can join it to raw literals with +, which two plain
// literals do not allow.
QByteArray repeated(char c, int count) {
    return QByteArray(count, c);
}

// Keys come in iteration order. The expected lists are not alphabetical, so the order in which the
// scraper writes its keys is checked too.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    return keys;
}

// A record without a "text" entry adds an empty string, so it shows up as a difference in the
// comparison instead of throwing.
std::vector<std::string> textsOf(const Json& records) {
    std::vector<std::string> texts;
    for (const Json& record : records)
        texts.push_back(record.value("text", std::string()));
    return texts;
}

// The sentence is joined from separate words so that "Made by script" does not occur in the served
// source. Finding it in the result proves that the script ran.
const QByteArray scriptBuiltPage = R"(<!DOCTYPE html><html><head><title>Built</title></head><body>
<script>
  const p = document.createElement('p');
  p.id = 'made';
  p.textContent = ['Made', 'by', 'script'].join(' ');
  document.body.appendChild(p);
</script></body></html>)";

// The counterpart of comprehensiveMap, whose assertions name these elements: change both together.
// The four filled divs have 20, 21, 999 and 1000 characters, one on each side of both length
// limits.
QByteArray contentPage() {
    return R"(<!DOCTYPE html><html><head><title>Content</title>
<script type="application/ld+json">{"@type": "Event", "name": "Conference"}</script>
<script type="application/ld+json">{not json</script>
<script>document.title += ' ' + innerWidth + 'x' + innerHeight + ' ' + devicePixelRatio;</script>
</head><body>
<h1>Main</h1><h3>Sub</h3>
<a href="/next">Next</a>
<section class="event-card item">Twice matched</section>
<div>)" + repeated('a', 20) +
           R"(</div>
<div>)" + repeated('b', 21) +
           R"(</div>
<div>)" + repeated('c', 999) +
           R"(</div>
<div>)" + repeated('d', 1000) +
           R"(</div>
<span data-id="7">tagged</span>
<span class="plain" id="x">untagged</span>
</body></html>)";
}

} // namespace

// Qt Test runs the private slots in the order of declaration, between initTestCase and
// cleanupTestCase. A slot ending in _data fills the table for the slot of the same name, which
// then runs once for each row.
class TestJavaScriptScraper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        _server.route("/built",
                      [](const HttpRequest&) { return HttpResponse::html(scriptBuiltPage); });
        _server.route("/content",
                      [](const HttpRequest&) { return HttpResponse::html(contentPage()); });
        _server.route("/moved", [this](const HttpRequest&) {
            HttpResponse response;
            response.status = 302;
            response.headers = {{"Location", _server.url(QStringLiteral("/content")).toUtf8()}};
            return response;
        });
        _server.route("/missing", [](const HttpRequest&) {
            return HttpResponse::html("<html><body>gone</body></html>", 404);
        });
        _server.route("/broken", [](const HttpRequest&) {
            HttpResponse response;
            response.status = 500;
            response.reason = "Server Trouble";
            return response;
        });
        // The document arrives at once, but its image asks for /never, which gets no answer. The
        // page's load event therefore stays pending until the renderer's timeout ends the read.
        _server.route("/busy", [](const HttpRequest&) {
            return HttpResponse::html("<html><body><img src=\"/never\"></body></html>");
        });
        _server.route("/never", [](const HttpRequest&) {
            HttpResponse response;
            response.neverAnswer = true;
            return response;
        });
        // Replaces window.scrollTo with a function that throws, so the page loads normally and the
        // failure arises inside it, when the scraper scrolls.
        _server.route("/unscrollable", [](const HttpRequest&) {
            return HttpResponse::html(
                "<html><body><script>window.scrollTo = () => { "
                "throw new Error('no scrolling here'); };</script></body></html>");
        });
        _server.route("/replaced", [](const HttpRequest&) {
            return HttpResponse::html(
                "<html><head><script>location.replace('/landing')</script></head></html>");
        });
        _server.route("/refreshed", [](const HttpRequest&) {
            return HttpResponse::html("<html><head><meta http-equiv=\"refresh\" "
                                      "content=\"0;url=/landing\"></head></html>");
        });
        // Answers 404 so that the status tells the documents apart: /replaced and /refreshed are
        // served without an error status, so a reported 404 can only belong to this page.
        _server.route("/landing", [](const HttpRequest&) {
            return HttpResponse::html("<html><body><p>Landed</p></body></html>", 404);
        });
        // The divs are never closed, so the parser nests them instead of making them siblings. The
        // response is only about 80 kB (3000 items of at most 27 bytes), and it is the nesting
        // that makes the resulting map huge.
        _server.route("/nested", [](const HttpRequest&) {
            QByteArray items;
            for (int i = 0; i < 3000; ++i)
                items += "<div class=\"item\">Item " + QByteArray::number(i);
            return HttpResponse::html("<html><body>" + items + "</body></html>");
        });
        // Builds the object only; the browser starts with the first read or initialize().
        _renderer = makeRenderer();
    }

    void cleanupTestCase() { _renderer.reset(); }

    void rendersScriptBuiltContent() {
        const QString html = awaitTask(_renderer->scrapeUrl(_server.url("/built")));
        // The doctype is not part of the root element's own markup, so this shows that the
        // renderer puts it in front.
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html><html>")));
        QVERIFY(html.contains(QStringLiteral("<p id=\"made\">Made by script</p>")));
        QCOMPARE(_server.requests().last().header("User-Agent"),
                 JavaScriptScraper::defaultUserAgent().toUtf8());
    }

    // The read follows the page to where it sends itself and reports that document's status.
    void pageSendingItselfOnIsFollowed_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("location.replace") << "/replaced";
        QTest::newRow("meta refresh") << "/refreshed";
    }
    void pageSendingItselfOnIsFollowed() {
        QFETCH(QString, path);
        QElapsedTimer stopwatch;
        stopwatch.start();
        const auto failure = failureOf<ScrapingException>(_renderer->scrapeUrl(_server.url(path)));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("HTTP 404 Not Found"));
        // Following the page must be quick. A renderer that sat out its 10 s timeout and then
        // reported the status would pass the checks above but fail here.
        QVERIFY(stopwatch.elapsed() < std::chrono::milliseconds(defaultTimeout).count() / 2);
    }

    void secondReadReusesTheBrowser() {
        // Taking the tab list also launches the shared browser if no earlier test did, so the pid
        // can be read on the next line.
        const QStringList tabs = pageTargets(*_renderer);
        const qint64 pid = _renderer->browser()->processId();
        awaitTask(_renderer->scrapeUrl(_server.url("/built")));
        QCOMPARE(_renderer->browser()->processId(), pid);
        // Besides the reuse, this requires that no browser of an earlier test's own renderer is
        // still running.
        QCOMPARE(childBrowserCount(), 1);
        QCOMPARE(pageTargets(*_renderer), tabs);
    }

    void comprehensiveMap() {
        // Starts at the redirect, so the url checked below must be that of the page finally
        // reached, not the one asked for.
        const Json map = awaitTask(_renderer->scrapeUrlComprehensive(_server.url("/moved")));
        QCOMPARE(keysOf(map), (std::vector<std::string>{
                                  "title", "url", "bodyText", "headings", "links", "buttons",
                                  "inputs", "paragraphs", "divs", "lists", "listItems", "images",
                                  "videos", "tables", "forms", "iframes", "eventContent"}));
        // The page's own script appends innerWidth, innerHeight and devicePixelRatio to its title,
        // so the viewport must already be in force when scripts run.
        QVERIFY(map["title"] == "Content 1366x768 1");
        QVERIFY(map["url"] == _server.url("/content").toStdString());
        // Levels that the page does not use, such as h2, still have their key.
        QCOMPARE(keysOf(map["headings"]),
                 (std::vector<std::string>{"h1", "h2", "h3", "h4", "h5", "h6"}));
        QCOMPARE(textsOf(map["headings"]["h3"]), std::vector<std::string>{"Sub"});

        const Json& link = map["links"][0];
        QCOMPARE(keysOf(link), (std::vector<std::string>{"text", "html", "attributes", "tagName"}));
        QVERIFY(link["attributes"] == Json({{"href", "/next"}}));
        QVERIFY(link["tagName"] == "a");

        // Only texts of more than 20 and fewer than 1000 characters count as content blocks.
        QCOMPARE(textsOf(map["divs"]),
                 (std::vector<std::string>{std::string(21, 'b'), std::string(999, 'c')}));

        const Json& events = map["eventContent"];
        QCOMPARE(keysOf(events),
                 (std::vector<std::string>{"cards", "schedule", "speakers", "sessions", "times",
                                           "structuredData", "reactData"}));
        // The section has two classes, "event-card" and "item", yet must give a single record.
        QCOMPARE(textsOf(events["cards"]), std::vector<std::string>{"Twice matched"});
        // The page's second ld+json block is not JSON. It is left out without failing the read or
        // leaving a gap in the array.
        QVERIFY(events["structuredData"] ==
                Json::parse(R"([{"@type": "Event", "name": "Conference"}])"));
        // Only the span with a data- attribute is listed; the one with just a class and an id is
        // not.
        QVERIFY(events["reactData"] ==
                Json::parse(R"([{"element": "span", "attributes": {"data-id": "7"},
                                  "text": "tagged"}])"));
    }

    // Every nested item's record repeats its descendants: the result passes the cap.
    void oversizedPageContentFailsCleanly() {
        const auto failure = failureOf<JavaScriptScrapingException>(
            _renderer->scrapeUrlComprehensive(_server.url("/nested")));
        QVERIFY(failure);
        QCOMPARE(failure->message(),
                 QStringLiteral("Unexpected error during comprehensive JavaScript scraping"));
        // The context is optional, and value_or keeps a missing one from being dereferenced while
        // still printing what was found. The cap named here is 8 × 1024 × 1024.
        QVERIFY2(failure->context().value_or("").contains("exceeds 8388608"),
                 qPrintable(failure->context().value_or("")));
    }

    // A page that is not there fails as the plain fetch reports it, so that no other source
    // is tried; other error statuses are the renderer's own failure.
    void errorStatusFailsAndClosesTheTab_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // {url}: the page's URL
        QTest::newRow("404 page")
            << QStringLiteral("/missing")
            << QStringLiteral("ScrapingException: HTTP 404 Not Found\nContext: Response status: "
                              "404, Status text: Not Found\nFailed URL: {url} (Status: 404)");
        // Chromium shows its own error page for an error without a body.
        QTest::newRow("500 without body")
            << QStringLiteral("/broken")
            << QStringLiteral("JavaScriptScrapingException: HTTP request failed with status 500\n"
                              "Context: Response status: 500, Status text: Server Trouble\n"
                              "Failed URL: {url}");
    }

    // Catches std::exception instead of using failureOf, because the rows expect different types;
    // errorText puts the type's name into the text. A read that does not fail leaves the string
    // empty, which matches no row.
    void errorStatusFailsAndClosesTheTab() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QStringList tabs = pageTargets(*_renderer);
        const QString url = _server.url(path);
        QString failure;
        try {
            awaitTask(_renderer->scrapeUrl(url));
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        QCOMPARE(failure, expected.replace(QStringLiteral("{url}"), url));
        QCOMPARE(pageTargets(*_renderer), tabs);
    }

    void failingScriptIsAnUnexpectedError() {
        const QStringList tabs = pageTargets(*_renderer);
        const QString url = _server.url("/unscrollable");
        const auto failure =
            failureOf<JavaScriptScrapingException>(_renderer->scrapeUrlComprehensive(url));
        QVERIFY(failure);
        QCOMPARE(failure->message(),
                 QStringLiteral("Unexpected error during comprehensive JavaScript scraping"));
        // Only the start is compared, up to the message that the page itself throws; what follows
        // it is left open.
        QVERIFY2(failure->context()->startsWith(QStringLiteral(
                     "Error: BrowserError: Evaluation failed: Error: no scrolling here")),
                 qPrintable(*failure->context()));
        QCOMPARE(pageTargets(*_renderer), tabs);
    }

    void navigationTimeout() {
        // A renderer of its own with 1 s, since the shared one would hold the test for 10 s.
        auto renderer = makeRenderer(1s);
        const QStringList tabs = pageTargets(*renderer);
        const QString url = _server.url("/busy");
        const auto failure = failureOf<TimeoutException>(renderer->scrapeUrl(url));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("JavaScript scraping timed out"));
        QCOMPARE(failure->operation(), QStringLiteral("JavaScript page rendering for ") + url);
        // The exception holds microseconds, and QCOMPARE needs both sides to be of one type, hence
        // the conversion of 1 s to 1,000,000 µs.
        QCOMPARE(failure->timeout(), std::chrono::microseconds(1s));
        QCOMPARE(pageTargets(*renderer), tabs);
    }

    void invalidUrlFailsBeforeAnyLaunch() {
        auto renderer = makeRenderer();
        const auto failure = failureOf<URLValidationException>(
            renderer->scrapeUrl(QStringLiteral("ftp://127.0.0.1/file")));
        QVERIFY(failure);
        QCOMPARE(failure->toString(),
                 QStringLiteral("URLValidationException: Invalid URL format\n"
                                "Context: URL must be a valid HTTP or HTTPS URL\n"
                                "Invalid URL: ftp://127.0.0.1/file"));
        // No browser object exists, so the URL was refused before the launch that a valid one
        // would have caused.
        QVERIFY(!renderer->browser());
    }

    // The first row keeps the real PATH, so it also shows that a given executable that is missing
    // is not replaced by a browser found there. The path column is a QByteArray, so its literal
    // must be wrapped to match the type.
    void launchFailure_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("lookedFor");
        QTest::newRow("given path") << QStringLiteral("/nonexistent/chromium") << qgetenv("PATH")
                                    << QStringLiteral("\"/nonexistent/chromium\"");
        QTest::newRow("nothing on PATH")
            << QString() << QByteArray("/nonexistent")
            << QStringLiteral("chromium, chromium-browser, google-chrome");
    }

    void launchFailure() {
        QFETCH(QString, executable);
        QFETCH(QByteArray, path);
        QFETCH(QString, lookedFor);
        // Declared before the renderer, so PATH is restored only after the renderer is gone.
        const PathOverride pathOverride(path);
        auto renderer = makeRenderer(defaultTimeout, executable);
        for (int read = 0; read < 2; ++read) { // the second read tries to launch again
            const auto failure =
                failureOf<JavaScriptScrapingException>(renderer->scrapeUrl(_server.url("/built")));
            QVERIFY(failure);
            QCOMPARE(failure->message(), QStringLiteral("Failed to initialize headless browser"));
            // The launch belongs to no page, so this fixed word stands where the URL would be.
            QCOMPARE(failure->failedUrl(), QStringLiteral("initialization"));
            QVERIFY(failure->context()->startsWith(QStringLiteral("Browser launch error: ")));
            QVERIFY2(failure->context()->contains(lookedFor), qPrintable(*failure->context()));
            QVERIFY(!renderer->browser());
        }
    }

    // A QCoro::Task starts running when it is called, not when it is awaited. The second read
    // therefore begins while the first is still waiting for the launch and must join it.
    void overlappingFirstReadsShareOneLaunch() {
        auto renderer = makeRenderer();
        auto first = renderer->scrapeUrl(_server.url("/built"));
        auto second = renderer->scrapeUrlComprehensive(_server.url("/content"));
        QVERIFY(awaitTask(std::move(first)).contains(QStringLiteral("Made by script")));
        QVERIFY(awaitTask(std::move(second))["title"] == "Content 1366x768 1");
        // A launch of its own for the second read would make three. The two include the shared
        // renderer's browser, so an earlier test must have started it.
        QCOMPARE(childBrowserCount(), 2); // the shared renderer's and this one's
    }

    void killedBrowserIsLaunchedAgain() {
        auto renderer = makeRenderer();
        awaitTask(renderer->initialize());
        const qint64 pid = renderer->browser()->processId();
        // Taken before the kill, because the next read replaces the browser object that knows this
        // path.
        const QString profile = renderer->browser()->profilePath();
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        // Spins the event loop until the lost connection is noticed; only then is the following
        // read sure to meet a renderer that knows its browser is gone.
        QTRY_VERIFY(!renderer->browser()->isConnected());
        QVERIFY(awaitTask(renderer->scrapeUrl(_server.url("/built")))
                    .contains(QStringLiteral("Made by script")));
        QVERIFY(renderer->browser()->processId() != pid);
        // The killed process could not tidy up after itself, so the renderer must have removed the
        // old profile directory.
        QVERIFY(!QFileInfo::exists(profile));
    }

    void destructionEndsTheBrowser() {
        auto renderer = makeRenderer();
        awaitTask(renderer->initialize());
        const qint64 pid = renderer->browser()->processId();
        const QString profile = renderer->browser()->profilePath();
        QVERIFY(QFileInfo::exists(profile));
        // The checks follow with no turn of the event loop in between, so the destructor itself
        // must wait for the process to end and delete the profile.
        renderer.reset();
        QVERIFY(!processExists(pid));
        QVERIFY(!QFileInfo::exists(profile));
    }

    void closingKeepsTheEventLoopRunning() {
        auto renderer = makeRenderer();
        awaitTask(renderer->initialize());
        const qint64 pid = renderer->browser()->processId();
        const QString profile = renderer->browser()->profilePath();
        int turns = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&turns] { ++turns; });
        // An interval of 0 fires on each turn of the event loop, so the counter stays at 0 if
        // close() blocks the thread instead of suspending.
        tick.start(0);
        awaitTask(renderer->close());
        tick.stop();
        QVERIFY2(turns > 0, "the event loop was held while the browser closed");
        QVERIFY(!processExists(pid));
        QVERIFY(!QFileInfo::exists(profile));
        QCOMPARE(renderer->browser(), nullptr);
        // The renderer stays usable: the next read launches a new browser.
        QVERIFY(awaitTask(renderer->scrapeUrl(_server.url("/built")))
                    .contains(QStringLiteral("Made by script")));
    }

private:
    HttpTestServer _server;
    // Declared after _server and so destroyed before it, should cleanupTestCase not have reset it.
    std::unique_ptr<JavaScriptScraper> _renderer;
};

QTEST_GUILESS_MAIN(TestJavaScriptScraper)
#include "test_javascript_scraper.moc"
