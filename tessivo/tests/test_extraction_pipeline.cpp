/*
 * Drives the Tessivo facade from a URL to its result against a local page server and a fake model
 * server. Before each test, fresh servers are set up and the recorded waits cleared; the test then
 * adds routes or queued replies, runs a facade from makeFacade and inspects the result along with
 * the requests both servers saw. The page server's log, split by User-Agent, shows which source
 * asked for a page and in what order, and the replaced sleep shows when a retry would have waited.
 * Model prompts are read back to check what page text was sent.
 */
#include <tessivo/tessivo.h>

#include "ai/gemini_client.h"
#include "utils/batch_processor.h"
#include "utils/response_cache.h"
#include <tessivo/exceptions.h>

#include "await_task.h"
#include "fake_gemini_server.h"
#include "http_test_server.h"

#include <QSet>
#include <QTest>

using namespace tessivo;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

const FieldSchema schema{{"title", "string"}, {"price", "number"}};

// Several tests look for pieces of this page in the prompt, as markup or as reduced text, so a
// change here must be carried into those expected strings.
const QByteArray productPage = "<!DOCTYPE html><html><head><title>Lamp</title></head>"
                               "<body><h1>Desk lamp</h1><p>Price: 12.50</p></body></html>";

// The engine's own HTTP fetcher names itself in the User-Agent; a request without that prefix is
// taken to come from the browser.
bool fromEngineFetcher(const HttpRequest& request) {
    return request.header("User-Agent").startsWith("Tessivo/");
}

} // namespace

class TestExtractionPipeline : public QObject {
    Q_OBJECT

private:
    // Both servers are created anew for each test and deleted after it, so request counts start
    // from zero and no route or queued reply leaks into the next test.
    HttpTestServer* _pages = nullptr;
    FakeGeminiServer* _gemini = nullptr;
    // The waits the facade asked for between attempts, in order; empty means that it never
    // retried.
    QList<std::chrono::milliseconds> _waits;

    // Call it only after init, since it reads the fake model's address at once. The sleep callback
    // writes to this object, so the facade must not outlive the test.
    std::unique_ptr<Tessivo> makeFacade(bool leanPageText = false) {
        TessivoOptions options;
        options.leanPageText = leanPageText;
        options.timeout = 5s;
        options.renderSettleWait = 50ms;
        options.gemini.baseUrl = _gemini->baseUrl();
        options.gemini.timeout = 5s;
        // Records the wait and finishes without suspending, so a test that goes through waits of 1
        // and 2 seconds doesn't spend that time.
        options.sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            _waits.append(wait);
            co_return;
        };
        return std::make_unique<Tessivo>(QStringLiteral("test-key"), std::move(options));
    }

    // Keeps the order of arrival, which the tests on the order of sources depend on. Requests for
    // other paths are left out of the counts.
    QList<HttpRequest> pageRequests(const QByteArray& path) const {
        QList<HttpRequest> matching;
        for (const auto& request : _pages->requests()) {
            if (request.path() == path)
                matching << request;
        }
        return matching;
    }

private slots:
    // Qt Test calls this before each test function, and again for each data row.
    void init() {
        _pages = new HttpTestServer(this);
        _gemini = new FakeGeminiServer(this);
        _waits.clear();
        _pages->route("/product",
                      [](const HttpRequest&) { return HttpResponse::html(productPage); });
        // Answers each request with 500, a status that is worth retrying, unlike the 404 and 410
        // used further down.
        _pages->route("/broken", [](const HttpRequest&) {
            HttpResponse response;
            response.status = 500;
            response.headers = {{"Content-Type", "text/plain"}};
            response.body = "Server error";
            return response;
        });
    }

    // The facades are locals of the test functions, so they are gone before the servers they talk
    // to are deleted.
    void cleanup() {
        delete _pages;
        delete _gemini;
    }

    void blankApiKeyIsRejected() {
        try {
            // A key of spaces alone counts as empty, and the constructor itself throws, so the
            // error comes before any extraction is tried.
            Tessivo facade(QStringLiteral("   "));
            QFAIL("expected an argument error");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.toString(), QStringLiteral("Invalid argument(s): API key cannot be empty"));
        }
    }

    void successCarriesTheModelsMapAndAlwaysPassesInstructions() {
        _gemini->enqueue(GeminiReply::text(R"({"title":"Desk lamp","price":12.5})"));
        auto facade = makeFacade();
        const QString url = _pages->url("/product");
        const ScrapingResult result = awaitTask(facade->extractFromUrl(url, schema));

        QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        QCOMPARE(result.url(), url);
        QCOMPARE(compactJson(*result.data()),
                 QStringLiteral(R"({"title":"Desk lamp","price":12.5})"));
        // One page costs one model request when the first answer is usable.
        QCOMPARE(_gemini->requests().size(), 1);
        QVERIFY(_gemini->requests()[0].prompt().contains("<h1>Desk lamp</h1>"));

        // The answer was cached under options that hold "instructions" even though none were given.
        const Json options = Json::parse(R"({"instructions":null})");
        // The lookup needs the same page text, options, provider and schema as the store did. If
        // the facade left out the null "instructions" entry, the options would differ from those
        // asked for here.
        QVERIFY(facade->responseCache().get(QString::fromUtf8(productPage), options,
                                            GeminiClient::providerName(), schema));
    }

    void contentAfterAHugeHeadReachesTheModel() {
        // 150,000 characters of inline script and style before the content, as many real
        // pages have; cut as it is, the prompt would hold none of the body.
        QByteArray head = "<!DOCTYPE html><html><head><title>Lamp</title>";
        // The script holds a "</div>" inside a string, so a clean-up that treated it as a real tag
        // could leave pieces of script behind.
        while (head.size() < 150000)
            head += "<script>window.a = '</div>' + 1;</script><style>.x{color:red}</style>";
        _pages->route("/huge", [&](const HttpRequest&) {
            return HttpResponse::html(head + "</head><body><h1 class=\"t\">Desk lamp</h1>"
                                             "<p>Price: 12.50</p></body></html>");
        });
        // No reply is queued here, so success rests on the fake server's own answer to an
        // unexpected request; the test is about the prompt.
        auto facade = makeFacade();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/huge"), schema));

        QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        const QString prompt = _gemini->requests()[0].prompt();
        // The body's markup must arrive intact, class attribute included, while the script is
        // gone. Without a truncation mark the page was made to fit by removing the head's bulk,
        // not by cutting its end.
        QVERIFY(prompt.contains("<h1 class=\"t\">Desk lamp</h1><p>Price: 12.50</p>"));
        QVERIFY(!prompt.contains("window.a"));
        QVERIFY(!prompt.contains("[Content truncated...]"));
    }

    void leanPageTextReducesEvenASmallPage() {
        auto facade = makeFacade(true);
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/product"), schema));
        QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        // Tags are gone: the title becomes a "title:" line, the h1 a "# " line and the paragraph
        // plain text, directly between the two markers. The page is far too short to need reducing
        // for its length, so the option alone causes this.
        QVERIFY(_gemini->requests()[0].prompt().contains(
            "HTML CONTENT START\ntitle: Lamp\n# Desk lamp\nPrice: 12.50\nHTML CONTENT END"));
    }

    // The facade is destroyed as soon as its result arrives, as the application does; a
    // time-out must not hand over the result while Qt is still inside the aborted reply.
    void modelTimeOutSurvivesTheFacadesEnd() {
        // Repeated because a use of freed memory may not show on a single run.
        for (int run = 0; run < 20; ++run) {
            _gemini->enqueue(GeminiReply::silent());
            // The facade is a local of this coroutine, so it is destroyed as the coroutine
            // returns, right after the result is ready. A facade held by the test function would
            // live on and hide the problem.
            auto oneCall = [this]() -> QCoro::Task<ScrapingResult> {
                TessivoOptions options;
                options.gemini.baseUrl = _gemini->baseUrl();
                options.gemini.timeout = 50ms;
                Tessivo facade(QStringLiteral("test-key"), std::move(options));
                co_return co_await facade.extractFromUrl(_pages->url("/product"), schema);
            };
            const ScrapingResult result = awaitTask(oneCall());
            // The message gives the limit in whole seconds, so the 50 ms set above reads as 0.
            QCOMPARE(result.error().value_or(""),
                     "AIClientException: Request timed out after 0 seconds\nProvider: Gemini");
        }
    }

    void urlWithSpaceAroundIsFetchedTrimmed() {
        _gemini->enqueue(GeminiReply::text(R"({"title":"Desk lamp","price":12.5})"));
        auto facade = makeFacade();
        const QString url = _pages->url("/product");
        // Trimming covers the newline as well as the space, and the result reports the trimmed
        // URL, not the text passed in.
        const ScrapingResult result = awaitTask(facade->extractFromUrl(" " + url + "\n", schema));
        QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        QCOMPARE(result.url(), url);
        QCOMPARE(pageRequests("/product").size(), 1);
    }

    void urlWithoutSchemeFailsWithoutAnyRequest() {
        auto facade = makeFacade();
        const ScrapingResult result = awaitTask(facade->extractFromUrl("example.com", schema));
        QVERIFY(!result.success());
        // Without "://" the text has no scheme, hence the empty quotes in the message. The failure
        // comes back in the result, not as an exception, and before either server is contacted.
        QVERIFY2(result.error()->startsWith("URLValidationException: Unsupported URL scheme \"\"."),
                 qPrintable(*result.error()));
        QVERIFY(_pages->requests().isEmpty());
        QVERIFY(_gemini->requests().isEmpty());
    }

    void failingSourceRetriesWithGrowingWaitsThenFallsBackToTheBrowser() {
        auto facade = makeFacade();
        const QString url = _pages->url("/broken");
        const ScrapingResult result = awaitTask(facade->extractFromUrl(url, schema));

        QVERIFY(!result.success());
        // Three attempts have two waits between them, and none follows the last attempt.
        QCOMPARE(_waits, (QList<std::chrono::milliseconds>{1000ms, 2000ms}));
        // The final error joins the failure of each source, in the order in which they were tried.
        QVERIFY2(result.error()->startsWith(
                     "ScrapingException: All fallback methods failed. HTTP: ScrapingException: "
                     "HTTP request failed with status 500"),
                 qPrintable(*result.error()));
        QVERIFY(result.error()->contains(", Comprehensive JS: JavaScriptScrapingException: "));
        QVERIFY(result.error()->contains(", Basic JS: JavaScriptScrapingException: "));

        // Attempt 1 does not try the browser for a failure that does not look script-related;
        // attempts 2 and 3 fetch over HTTP, then render twice.
        const auto requests = pageRequests("/broken");
        QList<bool> byFetcher;
        for (const auto& request : requests)
            byFetcher << fromEngineFetcher(request);
        // The log splits as 1 + 3 + 3 requests: a lone fetch, then twice a fetch followed by the
        // comprehensive and the basic rendering.
        QCOMPARE(byFetcher, (QList<bool>{true, true, false, false, true, false, false}));
        // No source yielded a page, so there was nothing to send to the model.
        QVERIFY(_gemini->requests().isEmpty());
    }

    void renderingFirstReportsEverySourceInItsOrder() {
        auto facade = makeFacade();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/broken"), schema, std::nullopt, true));
        const QString error = result.error().value_or("");
        QVERIFY2(
            error.startsWith("ScrapingException: All scraping methods failed. Comprehensive JS: "
                             "JavaScriptScrapingException: HTTP request failed with status 500"),
            qPrintable(error));
        QVERIFY(error.indexOf(", Basic JS: JavaScriptScrapingException: ") <
                error.indexOf(", HTTP: ScrapingException: "));
        // Every attempt starts with the browser: the engine's fetcher is never the first to ask.
        QVERIFY(!fromEngineFetcher(pageRequests("/broken").first()));
        QCOMPARE(_waits, (QList<std::chrono::milliseconds>{1000ms, 2000ms}));
    }

    void scriptLookingUrlFallsBackToTheBrowserOnTheFirstAttempt() {
        // The fetcher gets an error; the browser gets the page.
        _pages->route("/app.js", [](const HttpRequest& request) {
            // The two clients get different answers from one address, so success proves that the
            // browser supplied the page.
            if (fromEngineFetcher(request)) {
                HttpResponse response;
                response.status = 503;
                response.body = "down";
                return response;
            }
            return HttpResponse::html(productPage);
        });
        _gemini->enqueue(GeminiReply::text(R"({"title":"Desk lamp","price":12.5})"));
        auto facade = makeFacade();
        // The failed fetch's error names the URL, and the "js" after the dot in "/app.js" counts
        // as a script word. That lets the first attempt turn to the browser, where "/broken" would
        // have to wait for the second.
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/app.js"), schema));

        QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        // The browser helped within the first attempt, so no retry wait was asked for.
        QVERIFY(_waits.isEmpty());
        // The model read the page report of the rendered page, not its HTML.
        QVERIFY(
            _gemini->requests()[0].prompt().contains("=== PAGE INFORMATION ===\nTitle: Lamp\n"));
    }

    // 404 and 410 are the server's last word: rendering the page, or asking again, gets the
    // same answer. The body asks for JavaScript, which would otherwise send the first attempt
    // to the browser.
    void aPageThatIsNotThereFailsAtOnce_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("render");
        QTest::addColumn<QString>("message");
        QTest::newRow("404 fetched") << 404 << false << "HTTP 404 Not Found";
        QTest::newRow("410 fetched") << 410 << false << "HTTP 410 Gone";
        // Rendering must recognise the status too; otherwise the body would be read as an ordinary
        // page and sent to the model.
        QTest::newRow("404 rendered") << 404 << true << "HTTP 404 Not Found";
    }
    void aPageThatIsNotThereFailsAtOnce() {
        QFETCH(int, status);
        QFETCH(bool, render);
        QFETCH(QString, message);
        _pages->route("/gone", [status](const HttpRequest&) {
            return HttpResponse::html("<html><body>Not here. Please enable JavaScript.</body>"
                                      "</html>",
                                      status);
        });
        auto facade = makeFacade();
        const QString url = _pages->url("/gone");
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(url, schema, std::nullopt, render));

        QVERIFY(!result.success());
        QVERIFY2(result.error()->startsWith("ScrapingException: " + message + "\n"),
                 qPrintable(*result.error()));
        QVERIFY2(result.error()->contains(
                     QStringLiteral("Failed URL: %1 (Status: %2)").arg(url).arg(status)),
                 qPrintable(*result.error()));
        // A single request rules out both a retry and a switch to the other source.
        QCOMPARE(pageRequests("/gone").size(), 1);
        // The one request must come from the source the row chose: the fetcher when render is
        // false, the browser when it is true.
        QCOMPARE(fromEngineFetcher(pageRequests("/gone").first()), !render);
        QVERIFY(_waits.isEmpty());
        QVERIFY(_gemini->requests().isEmpty());
    }

    // Script-related words count only as words of their own: inside another word, or in an
    // address ending ".json", they say nothing about scripts.
    void fallbackTestMatchesWholeWords_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("js inside json")
            << "ScrapingException: HTTP request failed with status 500\nFailed URL: "
               "https://a.test/data.json (Status: 500)"
            << false;
        QTest::newRow("spa inside space") << "Network connection failed: no space left" << false;
        QTest::newRow("react inside reactor") << "Failed URL: https://reactor.test/" << false;
        QTest::newRow("empty inside emptyset") << "Failed URL: https://a.test/emptyset" << false;
        // Paired with the first row: "app.js" counts because the word ends there, while
        // "data.json" doesn't because "on" follows.
        QTest::newRow("js after a dot") << "Failed URL: https://a.test/app.js" << true;
        QTest::newRow("spa between slashes") << "Failed URL: https://a.test/spa/home" << true;
        QTest::newRow("word at the start, any case") << "JavaScript required" << true;
        QTest::newRow("word at the end") << "The response was empty" << true;
        QTest::newRow("phrase") << "Context: No content received" << true;
        // The "js" inside "json" is passed over, but the search must go on to the later word
        // instead of giving up at the first hit.
        QTest::newRow("word after a non-word") << "a.json, then js" << true;
    }
    void fallbackTestMatchesWholeWords() {
        QFETCH(QString, error);
        QFETCH(bool, fallback);
        QCOMPARE(Tessivo::_shouldFallbackToJS(error), fallback);
    }

    void batchWithAnInvalidUrlFailsBeforeFetching() {
        auto facade = makeFacade();
        try {
            // The valid URL comes first, so an empty page log shows that the whole list is checked
            // before anything is fetched.
            awaitTask(facade->extractFromUrls({_pages->url("/product"), "ftp://example.com/x"},
                                              schema, std::nullopt, 2));
            QFAIL("expected a batch failure");
        } catch (const BatchProcessingException& e) {
            // A bad URL fails the batch as a whole with 0 of 2 processed, whereas a page that
            // can't be fetched only fails its own result.
            QCOMPARE(e.processed(), 0);
            QCOMPARE(e.total(), 2);
            QVERIFY(e.message().startsWith("Batch processing failed: URLValidationException: "));
        }
        QVERIFY(_pages->requests().isEmpty());
    }

    void batchArgumentChecks_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<int>("concurrency");
        QTest::addColumn<QString>("error");
        // Both arguments are wrong here, and the message shows that the list is checked first.
        // BatchProcessor on its own accepts an empty list with concurrency 0, so this refusal
        // belongs to the facade.
        QTest::newRow("empty list, concurrency 0")
            << QStringList{} << 0 << "URLs list cannot be empty";
        QTest::newRow("concurrency 0")
            << QStringList{"http://127.0.0.1:1/"} << 0 << "Concurrency must be at least 1";
    }
    void batchArgumentChecks() {
        QFETCH(QStringList, urls);
        QFETCH(int, concurrency);
        QFETCH(QString, error);
        auto facade = makeFacade();
        try {
            awaitTask(facade->extractFromUrls(urls, schema, std::nullopt, concurrency));
            QFAIL("expected an argument error");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.message(), error);
        }
    }

    void batchKeepsOrderBoundsWorkAndIsolatesFailures() {
        // Earlier pages answer more slowly, so later URLs finish first; the third URL fails.
        const QList<int> delaysMs{300, 200, 0, 100, 0, 0, 0};
        QStringList urls;
        for (int i = 0; i < delaysMs.size(); ++i)
            urls << _pages->url(i == 2 ? QStringLiteral("/broken")
                                       : QStringLiteral("/page%1").arg(i));

        // An item is in progress from its first page request until the batch reports it ended.
        QSet<QByteArray> startedPaths;
        int ended = 0;
        int peakInProgress = 0;
        _pages->setFallback([&](const HttpRequest& request) {
            startedPaths.insert(request.path());
            // Items started less items reported ended gives those at work: with 4 paths seen and 2
            // ended, 2 are in progress.
            peakInProgress = std::max(peakInProgress, int(startedPaths.size()) - ended);
            HttpResponse response = HttpResponse::html(productPage);
            // Dropping the 5 characters of "/page" leaves the number: "/page1" gives 1 and so a
            // delay of 200 ms.
            response.delay =
                std::chrono::milliseconds(delaysMs.value(request.path().mid(5).toInt()));
            return response;
        });
        // Takes the place of the route from init, because the failing item has to be counted in
        // startedPaths as well.
        _pages->route("/broken", [&](const HttpRequest& request) {
            startedPaths.insert(request.path());
            HttpResponse response;
            response.status = 500;
            response.body = "Server error";
            return response;
        });

        auto facade = makeFacade();
        const auto results = awaitTask(facade->extractFromUrls(
            urls, schema, QStringLiteral("prices in euros"), 2, false, [&](int done, int total) {
                QCOMPARE(total, urls.size());
                // done is a running total, so it can be stored as it is. A failed page must be
                // reported too, or its item would seem to stay in progress and raise the later
                // peaks.
                ended = done;
            }));

        QCOMPARE(results.size(), urls.size());
        for (qsizetype i = 0; i < urls.size(); ++i) {
            QCOMPARE(results[i].url(), urls[i]);
            // The failed URL keeps its place with an error in it, so results and URLs match by
            // index. This differs from BatchProcessor, which drops an item whose processor throws.
            QCOMPARE(results[i].success(), i != 2);
        }
        QVERIFY(results[2].error()->startsWith(
            "ScrapingException: All fallback methods failed. HTTP: "));
        QCOMPARE(ended, urls.size());
        QVERIFY2(peakInProgress <= 2, qPrintable(QString::number(peakInProgress)));
        // The instructions given to the batch must reach the model's prompt for a single page.
        QVERIFY(_gemini->requests()[0].prompt().contains("prices in euros"));
    }
};

QTEST_GUILESS_MAIN(TestExtractionPipeline)
#include "test_extraction_pipeline.moc"
