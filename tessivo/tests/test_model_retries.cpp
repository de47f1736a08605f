#include <tessivo/tessivo.h>

#include "ai/request_pacer.h"
#include <tessivo/exceptions.h>

#include "await_task.h"
#include "captured_log.h"
#include "fake_gemini_server.h"
#include "http_test_server.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QTimer>

using namespace tessivo;
using namespace testsupport;
using namespace std::chrono_literals;

namespace {

const FieldSchema schema{{"title", "string"}};

HttpResponse errorWithRetryAfter(int status, const QByteArray& retryAfter) {
    HttpResponse response =
        GeminiReply::error(status, QStringLiteral("UNAVAILABLE"), QStringLiteral("Try later."))
            .http;
    response.headers.append({"Retry-After", retryAfter});
    return response;
}

// The live API's per-minute 429 with its quota value and retry delay as a server may
// write them, unreadable or absurd ones included.
GeminiReply quotaReplyWith(const std::string& quotaValue, const std::string& retryDelay) {
    GeminiReply reply = GeminiReply::quotaExceeded(5, false, 1s);
    Json body = Json::parse(reply.http.body.toStdString());
    for (Json& detail : body["error"]["details"]) {
        const std::string type = detail["@type"];
        if (type.ends_with("QuotaFailure"))
            detail["violations"][0]["quotaValue"] = quotaValue;
        if (type.ends_with("RetryInfo"))
            detail["retryDelay"] = retryDelay;
    }
    reply.http.body = QByteArray::fromStdString(body.dump());
    return reply;
}

} // namespace

Q_DECLARE_METATYPE(testsupport::GeminiReply)

class TestModelRetries : public QObject {
    Q_OBJECT

private:
    HttpTestServer* _pages = nullptr;
    FakeGeminiServer* _gemini = nullptr;
    QList<RetryWait> _waits;

    std::unique_ptr<Tessivo> makeFacade(StopToken stop = {}, int requestsPerMinute = 0) {
        TessivoOptions options;
        options.timeout = 5s;
        options.stop = std::move(stop);
        options.requestsPerMinute = requestsPerMinute;
        options.gemini.baseUrl = _gemini->baseUrl();
        options.gemini.timeout = 5s;
        // Short backoff so that server errors without a delay of their own retry quickly.
        options.gemini.retry.backoffBase = 20ms;
        options.gemini.retry.backoffCap = 100ms;
        options.onRetryWait = [this](const RetryWait& wait) { _waits.append(wait); };
        return std::make_unique<Tessivo>(QStringLiteral("test-key"), std::move(options));
    }

    QStringList pageUrls(int count) const {
        QStringList urls;
        for (int i = 0; i < count; ++i)
            urls << _pages->url(QStringLiteral("/page/%1").arg(i));
        return urls;
    }

private slots:
    void init() {
        _pages = new HttpTestServer(this);
        _gemini = new FakeGeminiServer(this);
        _waits.clear();
        _pages->setFallback([](const HttpRequest& request) {
            return HttpResponse::html("<html><body><h1>Item " + request.path() +
                                      "</h1></body></html>");
        });
    }

    void cleanup() {
        delete _pages;
        delete _gemini;
    }

    void anOverloadedModelIsAskedAgainUntilItAnswers() {
        CapturedLog log;
        _gemini->setOverloadedFirstTimes(2);
        auto facade = makeFacade();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/page/a"), schema));

        QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        QCOMPARE(_gemini->requests().size(), 3);
        QCOMPARE(_waits.size(), 2);
        QCOMPARE(_waits[1].retry, 2);
        QVERIFY(log.out().contains("Gemini unavailable (HTTP 503): waiting "));
        QVERIFY(log.out().contains(" before retry 2/5"));
    }

    void onlyPassingTroublesAreRetried_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        for (int status : {400, 401, 403, 404})
            QTest::addRow("%d never", status) << status << 1;
        // Five retries after the first answer, then the failure stands.
        for (int status : {408, 500, 502, 503, 504})
            QTest::addRow("%d up to five times", status) << status << 6;
    }

    void onlyPassingTroublesAreRetried() {
        QFETCH(int, status);
        QFETCH(int, requests);
        _gemini->setResponder([status](const GeminiRequest&) {
            return GeminiReply::error(status, QStringLiteral("SOME_STATUS"),
                                      QStringLiteral("Something went wrong."));
        });
        auto facade = makeFacade();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/page/a"), schema));

        QVERIFY(!result.success());
        QCOMPARE(_gemini->requests().size(), requests);
        // The failure keeps its usual text, with the status the server answered.
        QVERIFY2(
            result.error()->endsWith(
                QStringLiteral("Something went wrong.\nProvider: Gemini (Status: %1)").arg(status)),
            qPrintable(*result.error()));
    }

    void theServersDelayIsFollowed() {
        // RetryInfo first, then Retry-After; only without either the backoff. (A quota of
        // 6000 a minute sets a pace too short to matter here.)
        _gemini->enqueue(GeminiReply::quotaExceeded(6000, false, 300ms));
        _gemini->enqueue(GeminiReply{errorWithRetryAfter(503, "1")});
        auto facade = makeFacade();
        QElapsedTimer clock;
        clock.start();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/page/a"), schema));

        QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        QCOMPARE(_waits.size(), 2);
        QCOMPARE(_waits[0].delay, 300ms);
        QCOMPARE(_waits[0].text(), QStringLiteral("Rate limited: waiting 1 s before retry 1/5"));
        QCOMPARE(_waits[1].delay, 1000ms);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY(clock.elapsed() >= 1200);
    }

    void aPerMinuteQuotaSetsThePace() {
        // The free tier's 429 names its quota: 5 a minute is one request per 12.6 s, with a
        // margin for the server's clock.
        RequestPacer pacer(StopToken{});
        const auto ticket = *awaitTask(pacer.acquire());
        pacer.rateLimited(ticket, 0ms, 5.0);
        QCOMPARE(pacer.interval(), 12600ms);
        // The user's own pace holds when it is the slower one.
        RequestPacer slow(StopToken{}, 2);
        QCOMPARE(slow.interval(), 30000ms);
    }

    void waitsStopAtTheirBudget() {
        // A delay beyond what a URL may wait in all ends the retries at once.
        _gemini->setResponder(
            [](const GeminiRequest&) { return GeminiReply::quotaExceeded(5, false, 200s); });
        auto facade = makeFacade();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/page/a"), schema));
        QVERIFY(!result.success());
        QCOMPARE(_gemini->requests().size(), 1);
        QVERIFY2(result.error()->startsWith("AIClientException: Quota exceeded: You exceeded"),
                 qPrintable(*result.error()));
    }

    // Whatever a server writes as its delay, the wait is finite and not negative: an
    // unreadable one is no delay at all (the backoff serves), one beyond the budget ends the
    // retries at once.
    void serverDelaysAreBoundedOrIgnored_data() {
        QTest::addColumn<GeminiReply>("refusal");
        QTest::addColumn<bool>("retried");
        QTest::newRow("retryDelay NaN") << quotaReplyWith("5", "NaNs") << true;
        QTest::newRow("retryDelay infinite") << quotaReplyWith("5", "infs") << true;
        QTest::newRow("retryDelay negative") << quotaReplyWith("5", "-30s") << true;
        QTest::newRow("retryDelay huge") << quotaReplyWith("5", "1e300s") << false;
        QTest::newRow("Retry-After beyond 64 bits")
            << GeminiReply{errorWithRetryAfter(503, "9223372036854776")} << false;
        QTest::newRow("Retry-After of twenty digits")
            << GeminiReply{errorWithRetryAfter(503, "99999999999999999999")} << false;
        QTest::newRow("Retry-After negative")
            << GeminiReply{errorWithRetryAfter(503, "-5")} << true;
    }

    void serverDelaysAreBoundedOrIgnored() {
        QFETCH(GeminiReply, refusal);
        QFETCH(bool, retried);
        _gemini->enqueue(refusal);
        auto facade = makeFacade();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/page/a"), schema));

        QCOMPARE(result.success(), retried);
        QCOMPARE(_gemini->requests().size(), retried ? 2 : 1);
        for (const RetryWait& wait : std::as_const(_waits)) {
            // The backoff of these tests is at most 100 ms.
            QVERIFY2(wait.delay >= 0ms && wait.delay <= 100ms, qPrintable(wait.text()));
            QVERIFY2(wait.text().contains(" waiting 1 s ") || wait.text().contains(" waiting 0 s "),
                     qPrintable(wait.text()));
        }
    }

    // A per-minute quota below one request a minute would pace the run to a request a day.
    void aQuotaBelowOneAMinuteSetsNoPace_data() {
        QTest::addColumn<QString>("quotaValue");
        QTest::newRow("a thousandth") << "0.001";
        QTest::newRow("not a number") << "NaN";
        QTest::newRow("zero") << "0";
    }

    void aQuotaBelowOneAMinuteSetsNoPace() {
        QFETCH(QString, quotaValue);
        _gemini->enqueue(quotaReplyWith(quotaValue.toStdString(), "0.1s"));
        StopToken stop;
        auto facade = makeFacade(stop);
        // Bounds the test should the pace stall the run.
        QTimer::singleShot(10s, [&stop] { stop.stop(); });
        QElapsedTimer clock;
        clock.start();
        const auto results = awaitTask(facade->extractFromUrls(pageUrls(4), schema, {}, 2));
        QCOMPARE(results.size(), 4);
        for (const auto& result : results)
            QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(_waits.size(), 1);
        QCOMPARE(_waits[0].pace, 0ms);
    }

    // Every reply a 429: a page's time in the run's pace counts against its three minutes
    // (here 1.2 s) as much as its own retry delays, and the pace serves the waiting pages in
    // order, so each page ends with the server's reason soon after its budget is spent.
    void everyWaitCountsAgainstAPagesBudget() {
        _gemini->setResponder(
            [](const GeminiRequest&) { return GeminiReply::quotaExceeded(6000, false, 300ms); });
        TessivoOptions options;
        options.timeout = 5s;
        options.gemini.baseUrl = _gemini->baseUrl();
        options.gemini.retry.maxWait = 1200ms;
        Tessivo facade(QStringLiteral("test-key"), std::move(options));
        QElapsedTimer clock;
        clock.start();
        const auto results = awaitTask(facade.extractFromUrls(pageUrls(8), schema, {}, 4));

        QCOMPARE(results.size(), 8);
        QHash<QString, int> requestsPerPage;
        for (const auto& request : _gemini->requests())
            ++requestsPerPage[request.prompt().section(QStringLiteral("Item /page/"), 1).left(1)];
        QCOMPARE(requestsPerPage.size(), 8);
        for (const auto& result : results) {
            QVERIFY(!result.success());
            QVERIFY2(result.error()->startsWith("AIClientException: Quota exceeded: You exceeded"),
                     qPrintable(*result.error()));
            // Its first turn, its budget, and the requests themselves.
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(result.scrapingTime());
            QVERIFY2(took < 1200ms + 1500ms, qPrintable(QString::number(took.count())));
        }
        QVERIFY2(clock.elapsed() < 7000, qPrintable(QString::number(clock.elapsed())));
    }

    void waitingRequestsAreServedInTheOrderTheyCame() {
        RequestPacer pacer(StopToken{});
        pacer.setCeiling(1);
        const auto first = *awaitTask(pacer.acquire());
        QStringList served;
        std::vector<QCoro::Task<>> waiting;
        for (const char* name : {"a", "b", "c"}) {
            waiting.push_back(
                [](RequestPacer& pacer, QStringList& served, const char* name) -> QCoro::Task<> {
                    const auto ticket = co_await pacer.acquire();
                    served << QString::fromLatin1(name);
                    pacer.finished(*ticket);
                }(pacer, served, name));
        }
        // The one that was out comes back refused and asks again behind the others.
        pacer.rateLimited(first, 50ms);
        waiting.push_back([](RequestPacer& pacer, QStringList& served) -> QCoro::Task<> {
            const auto ticket = co_await pacer.acquire();
            served << QStringLiteral("again");
            pacer.finished(*ticket);
        }(pacer, served));
        QTRY_COMPARE(served, (QStringList{"a", "b", "c", "again"}));
        // A deadline that passes first gives up the place.
        pacer.rateLimited(*awaitTask(pacer.acquire()), 10s);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!awaitTask(pacer.acquire(RequestPacer::Clock::now() + 100ms)));
        QVERIFY(clock.elapsed() < 1000);
    }

    void theRequestTimeOutIsNotRetried() {
        _gemini->enqueue(GeminiReply::silent());
        TessivoOptions options;
        options.gemini.baseUrl = _gemini->baseUrl();
        options.gemini.timeout = 200ms;
        Tessivo facade(QStringLiteral("test-key"), std::move(options));
        const ScrapingResult result =
            awaitTask(facade.extractFromUrl(_pages->url("/page/a"), schema));
        QVERIFY(!result.success());
        QCOMPARE(_gemini->requests().size(), 1);
        QVERIFY(result.error()->contains("Request timed out after 0 seconds"));
    }

    void aRateLimitedBatchEndsWithEveryPagesData() {
        // 30 pages at concurrency 10 against 5 requests per 500 ms.
        _gemini->setRateLimit(5, 500ms);
        auto facade = makeFacade();
        const QStringList urls = pageUrls(30);
        const auto results = awaitTask(facade->extractFromUrls(urls, schema, {}, 10));

        QCOMPARE(results.size(), 30);
        for (const auto& result : results)
            QVERIFY2(result.success(), qPrintable(result.error().value_or("")));
        // The first 429s teach the run the pace; it does not keep running into the limit.
        QVERIFY2(_gemini->rateLimitedCount() <= 12,
                 qPrintable(QString::number(_gemini->rateLimitedCount())));
    }

    void aUsedUpDailyQuotaEndsTheRun() {
        _gemini->setDailyLimit(3);
        auto facade = makeFacade();
        QElapsedTimer clock;
        clock.start();
        const auto results = awaitTask(facade->extractFromUrls(pageUrls(10), schema, {}, 2));

        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(results.size(), 10);
        int withData = 0;
        for (const auto& result : results) {
            if (result.success()) {
                ++withData;
                continue;
            }
            QVERIFY2(result.error()->startsWith(
                         "AIClientException: Daily request quota of this API key is used up: "
                         "You exceeded your current quota"),
                     qPrintable(*result.error()));
        }
        QCOMPARE(withData, 3);
        // The quota is not waited out, and no page after it asks the model again.
        QVERIFY(_waits.isEmpty());
        QVERIFY(_gemini->requests().size() <= 3 + 2);
    }

    void stoppingWakesEveryWait() {
        _gemini->setResponder(
            [](const GeminiRequest&) { return GeminiReply::quotaExceeded(5, false, 60s); });
        StopToken stop;
        auto facade = makeFacade(stop);
        QTimer::singleShot(300ms, [&stop] { stop.stop(); });
        QElapsedTimer clock;
        clock.start();
        const auto results = awaitTask(facade->extractFromUrls(pageUrls(4), schema, {}, 4));
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(results.isEmpty());
    }

    void aStoppedOrBlockedReplyStillCountsItsTokens_data() {
        QTest::addColumn<GeminiReply>("reply");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("prose, no JSON")
            << GeminiReply::text("no data here").withUsage(120, 7) << "Failed to parse";
        QTest::newRow("stopped for safety")
            << GeminiReply::stopped("SAFETY").withUsage(120, 7) << "SAFETY";
        QTest::newRow("blocked prompt")
            << GeminiReply::blockedPrompt("OTHER", "Not allowed.").withUsage(120, 7)
            << "Not allowed.";
    }

    void aStoppedOrBlockedReplyStillCountsItsTokens() {
        QFETCH(GeminiReply, reply);
        QFETCH(QString, errorPart);
        _gemini->enqueue(reply);
        auto facade = makeFacade();
        const ScrapingResult result =
            awaitTask(facade->extractFromUrl(_pages->url("/page/a"), schema));
        QVERIFY(!result.success());
        QVERIFY2(result.error()->contains(errorPart), qPrintable(*result.error()));
        QVERIFY(result.tokenUsage());
        QCOMPARE(result.tokenUsage()->promptTokens, 120);
        QCOMPARE(result.tokenUsage()->responseTokens, 7);
    }

    void aSteadyPaceSpacesTheRequests() {
        auto facade = makeFacade({}, 600); // one request per 100 ms
        QElapsedTimer clock;
        clock.start();
        const auto results = awaitTask(facade->extractFromUrls(pageUrls(5), schema, {}, 5));
        QCOMPARE(results.size(), 5);
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
    }

    void aRateLimitHalvesTheRequestsInFlightOnceAndSuccessesGrowThemBack() {
        RequestPacer pacer(StopToken{});
        pacer.setCeiling(8);
        QList<RequestPacer::Ticket> tickets;
        for (int i = 0; i < 8; ++i)
            tickets << *awaitTask(pacer.acquire());
        // Every request already out sees the 429: the limit is halved once, not eight times.
        for (const auto& ticket : tickets)
            pacer.rateLimited(ticket, 0ms);
        QCOMPARE(pacer.limit(), 4);
        const auto next = *awaitTask(pacer.acquire());
        pacer.rateLimited(next, 0ms);
        QCOMPARE(pacer.limit(), 2);
        for (int i = 0; i < 10; ++i)
            pacer.succeeded(*awaitTask(pacer.acquire()));
        QCOMPARE(pacer.limit(), 8);
    }
};

QTEST_GUILESS_MAIN(TestModelRetries)
#include "test_model_retries.moc"
