// The scrape controller over the real stores, the local page server and the fake Gemini
// server: its checks, the result text it hands over, the busy flag and the history.
#include "app/window_shutdown.h"
#include "await_task.h"
#include "fake_gemini_server.h"
#include "forget_api_key.h"
#include "http_test_server.h"
#include "presentation/pages/scrape_controller.h"
#include "temporary_config_home.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace veltrane;
using namespace testsupport;

namespace {

// One string field named title, matching the {"title":"..."} object the fake model answers with.
// It is the default argument of run(), so a test passes a schema only when it needs another one.
const tessivo::FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")}};

} // namespace

// Drives a real controller, state and services while pages and model answers come from servers
// inside the test. What happened is read back from signal spies, the busy list, the shown result
// and the history. The servers get their shared routes and responder once in initTestCase(), while
// init() builds new services, state, controller and spies for each test and data row, so nothing
// recorded by the spies carries over.
class TestScrapeController : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    // Both servers live as long as the test object, so a route added inside a test, such as
    // /silent, stays registered for the tests that follow.
    HttpTestServer _pages;
    FakeGeminiServer _gemini;
    // The state is built on a reference to the services and the controller on one to the state.
    // They must therefore be created in this order and released in the reverse.
    std::unique_ptr<AppServices> _services;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<ScrapeController> _controller;
    std::unique_ptr<QSignalSpy> _messages;
    std::unique_ptr<QSignalSpy> _results;
    QList<bool> _busy; // every change of the busy flag
    bool _brokenMends = false; // the model then reads the broken page too

    QString page(const char* name) const { return _pages.url(QStringLiteral("/") + name); }

    // The shown result's records: each one's data as compact JSON, and its URL.
    QStringList shownData() const {
        // A failed page shows up as the text "null", so it keeps its position in the list and a
        // test can check order and failures with one comparison.
        QStringList data;
        for (const auto& record : _controller->result()->result().records())
            data << tessivo::compactJson(record->data);
        return data;
    }
    QStringList shownUrls() const {
        QStringList urls;
        for (const auto& record : _controller->result()->result().records())
            urls << record->url;
        return urls;
    }

    // Texts of the message signal, oldest first. The spy is not cleared within a test, so after a
    // second run the list still starts with the first run's messages; tests then look at last().
    QStringList messages() const {
        QStringList texts;
        for (const auto& arguments : *_messages)
            texts << arguments.first().toString();
        return texts;
    }

    // Returns only once the whole run has finished, so the spies and the result can be checked
    // straight away. Tests that must act while pages are still being read, or that need other
    // settings, call handleScrapeAsync() themselves.
    void run(const QStringList& urls, const tessivo::FieldSchema& fields = schema) {
        awaitTask(_controller->handleScrapeAsync(urls, fields, QString(), false, 2, false));
    }

private slots:
    void initTestCase() {
        // Set before init() builds any services. The child process in
        // aKilledRunKeepsWhatFinished() gets it too, since it starts from a copy of this
        // environment.
        qputenv("TESSIVO_GEMINI_BASE_URL", _gemini.baseUrl().toUtf8());
        for (const char* name : {"alpha", "beta", "broken"}) {
            // The page at /alpha carries the title ALPHA, and that upper-case word is what the
            // responder looks for in the prompt. The lambda copies the title because requests
            // arrive after this loop has ended.
            const QByteArray title = QByteArray(name).toUpper();
            _pages.route("/" + QByteArray(name), [title](const HttpRequest&) {
                return HttpResponse::html("<html><head><title>" + title +
                                          "</title></head><body><h1>" + title +
                                          "</h1><p>A page long enough to be worth reading, "
                                          "about desk lamps and their prices.</p></body></html>");
            });
        }
        // Answers by the first known title found in the prompt: one that contains BETA gets
        // {"title":"BETA"}. The match is case-sensitive, so a lower-case /beta in a URL does not
        // count as the title.
        _gemini.setResponder([this](const GeminiRequest& request) {
            const QString prompt = request.prompt();
            for (const char* title : {"ALPHA", "BETA", "BROKEN"}) {
                // Until a test sets _brokenMends, BROKEN is passed over and its prompt falls
                // through to the 400 error below. The string_view makes this a comparison of
                // characters, not of pointers.
                if (title == std::string_view("BROKEN") && !_brokenMends)
                    continue;
                if (prompt.contains(QLatin1String(title)))
                    return GeminiReply::text(
                        QStringLiteral(R"({"title":"%1"})").arg(QLatin1String(title)));
            }
            // Tests expect this exact text behind the prefix "Gemini API error: ", so changing it
            // here means changing them as well.
            return GeminiReply::error(400, QStringLiteral("INVALID_ARGUMENT"),
                                      QStringLiteral("Request contains an invalid argument."));
        });
    }

    void init() {
        // Comes before the services are created, as the tests count history entries from zero.
        _home.reset();
        _services = std::make_unique<AppServices>();
        _state = std::make_unique<AppState>(*_services);
        _controller = std::make_unique<ScrapeController>(*_state, nullptr);
        _messages = std::make_unique<QSignalSpy>(_controller.get(), &ScrapeController::message);
        _results = std::make_unique<QSignalSpy>(_controller.get(), &ScrapeController::resultReady);
        _busy.clear();
        _brokenMends = false;
        ScrapingLoadingNotifier* loading = _state->scrapingLoading();
        // Stores the flag's value at each signal. A run that raises and clears it once leaves
        // exactly {true, false}; an extra signal would add an entry and fail the comparison.
        connect(loading, &ScrapingLoadingNotifier::loadingChanged, this,
                [this, loading] { _busy.append(loading->loading()); });
        // Saved anew for each test, because missingApiKeyIsShownAsAnErrorAndClearsTheFlag()
        // removes the key.
        awaitTask(_services->manageSettingsUseCase().saveApiKey(QStringLiteral("test-api-key")));
    }

    // Releases the users before what they use: the controller refers to the state, and the state
    // to the services.
    void cleanup() {
        _controller.reset();
        _state.reset();
        _services.reset();
    }

    // cleanup() leaves the key that init() saved, so the last one is removed here.
    void cleanupTestCase() { awaitTask(forgetApiKey()); }

    void inputChecksShowTheirMessageAndNeverSetTheFlag_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("emptySchema");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one empty URL")
            << QStringList{""} << false << "Please enter at least one URL";
        QTest::newRow("no URL field") << QStringList{} << false << "Please enter at least one URL";
        // Both inputs are wrong here, which pins the order of the checks: the URL message wins and
        // the schema is not mentioned.
        QTest::newRow("blank URL and no schema")
            << QStringList{"  "} << true << "Please enter at least one URL";
        QTest::newRow("no schema")
            << QStringList{"https://a.test/"} << true << "Schema cannot be empty";
    }

    void inputChecksShowTheirMessageAndNeverSetTheFlag() {
        QFETCH(QStringList, urls);
        QFETCH(bool, emptySchema);
        QFETCH(QString, expected);
        run(urls, emptySchema ? tessivo::FieldSchema() : schema);
        QCOMPARE(messages(), QStringList{expected});
        // An empty list means the flag was not even raised and cleared again: the checks come
        // before the run begins.
        QVERIFY(_busy.isEmpty());
        QCOMPARE(_results->size(), 0);
    }

    void oneUrlHandsOverItsStoredTextAndRefreshesTheHistory() {
        HistoryNotifier* history = _state->history();
        QCOMPARE(history->count(), 0);
        run({page("alpha")});

        QCOMPARE(_results->size(), 1);
        // A single page gives the bare object with no "url" key, unlike a batch, where each record
        // carries its URL.
        QCOMPARE(_controller->result()->jsonText(), QStringLiteral(R"({"title":"ALPHA"})"));
        QCOMPARE(history->count(), 1);
        QCOMPARE(history->held().first().resultData(), QStringLiteral(R"({"title":"ALPHA"})"));
        QCOMPARE(_busy, (QList<bool>{true, false}));
        QVERIFY(messages().isEmpty());

        // Each entry keeps how its page was read, for "Run again".
        using Settings = ScrapeHistory::RunSettings;
        // run() leaves the settings at their defaults, so they equal Settings{}. The second run
        // passes true for its last two arguments and must store something different. Its entry is
        // read with first() again because the history holds the newest entry first.
        QCOMPARE(history->held().first().runSettings(), std::optional(Settings{}));
        awaitTask(_controller->handleScrapeAsync({page("beta")}, schema, QString(), false, 2,
                                                 true, true));
        QCOMPARE(history->held().first().runSettings(), std::optional(Settings{true, false, true}));
    }

    void severalUrlsGiveTheirRecordsInUrlOrderWithProgress() {
        QSignalSpy pages(_controller.get(), &ScrapeController::pagesChanged);
        run({page("beta"), page("broken"), page("alpha")});

        QCOMPARE(_results->size(), 1);
        // The failed page sits between two good ones, so this catches both a wrong order and a
        // failed record that is dropped or moved to the end.
        QCOMPARE(shownData(), (QStringList{R"({"title":"BETA"})", "null", R"({"title":"ALPHA"})"}));
        QCOMPARE(shownUrls(), (QStringList{page("beta"), page("broken"), page("alpha")}));
        QCOMPARE(_controller->result()->result().at(1).errorText(),
                 QStringLiteral("Gemini API error: Request contains an invalid argument."));
        QCOMPARE(_state->history()->count(), 3);
        QCOMPARE(_busy, (QList<bool>{true, false}));
        // Only a lower bound, as the number of progress signals is not fixed. The total is back at
        // 0 once the run is over.
        QVERIFY(pages.size() >= 2);
        QCOMPARE(_controller->pagesTotal(), 0);
        // The failed page is named with its reason, in the list and in the message bar.
        const QVariantList failures = _controller->failures();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].toMap()["url"].toString(), page("broken"));
        QCOMPARE(failures[0].toMap()["reason"].toString(),
                 QStringLiteral("Gemini API error: Request contains an invalid argument."));
        QCOMPARE(messages(), QStringList{"1 of 3 pages failed"});

        // "Retry failed pages" runs that page alone, the same way, and puts its new outcome
        // in its place: the good pages stay.
        awaitTask(_controller->retryFailedAsync());
        // The retry announces its result with a second resultReady, although the only page it ran
        // failed again.
        QCOMPARE(_results->size(), 2);
        QCOMPARE(shownData(), (QStringList{R"({"title":"BETA"})", "null", R"({"title":"ALPHA"})"}));
        // A retry adds a history entry instead of replacing the old one: three from the batch and
        // one more make 4, with the retried page first.
        QCOMPARE(_state->history()->count(), 4);
        QCOMPARE(_state->history()->held().first().url(), page("broken"));
        // A run of one page reports the full reason, where the batch of three gave only the count
        // "1 of 3 pages failed".
        QCOMPARE(messages().last(),
                 QStringLiteral("Error: Gemini API error: Request contains an invalid argument."));

        // Mended, it gives data in place, and no failure is left to retry.
        _brokenMends = true;
        awaitTask(_controller->retryFailedAsync());
        QCOMPARE(shownData(),
                 (QStringList{R"({"title":"BETA"})", R"({"title":"BROKEN"})", R"({"title":"ALPHA"})"}));
        QCOMPARE(shownUrls(), (QStringList{page("beta"), page("broken"), page("alpha")}));
        QVERIFY(_controller->failures().isEmpty());
        // One "url" key per record shows that the text is still that of the whole batch after a
        // retry of one page.
        QCOMPARE(_controller->result()->jsonText().count(QStringLiteral("\"url\"")), 3);
    }

    // A line that is no URL fails alone: it is a failed record with its reason, its line is
    // marked, and the pages after it still run; a retried line that gives data loses its mark.
    void aBadLineFailsAloneAndIsMarked() {
        QSignalSpy lines(_controller.get(), &ScrapeController::lineOutcome);
        run({QStringLiteral("not a url"), page("alpha"), QString(), page("beta")});

        QCOMPARE(shownData(), (QStringList{"null", R"({"title":"ALPHA"})", R"({"title":"BETA"})"}));
        const QString reason = _controller->result()->result().at(0).errorText();
        QVERIFY2(reason.contains(QStringLiteral("Invalid URL")), qPrintable(reason));
        // Inserting by line keeps only the latest outcome of each. An empty text stands for a good
        // page; since value() also returns an empty text for a line that is absent, the number of
        // keys is checked first.
        QHash<int, QString> marks;
        for (const auto& arguments : lines)
            marks.insert(arguments[0].toInt(), arguments[1].toString());
        QCOMPARE(marks.keys().size(), 3);
        QCOMPARE(marks.value(0), reason);
        QCOMPARE(marks.value(1), QString());
        QCOMPARE(marks.value(3), QString());
        QCOMPARE(messages(), QStringList{"1 of 3 pages failed"});
        // The line that is no URL is recorded in the history as well, next to the two good pages.
        QCOMPARE(_state->history()->count(), 3);
    }

    // One press of "Add another URL" too many must not fail the batch: blank lines are no
    // pages, and the result names the pages that ran.
    void blankUrlLinesAreSkipped_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QStringList>("data");
        QTest::newRow("blank last line")
            << QStringList{page("alpha"), ""} << QStringList{page("alpha")}
            << QStringList{R"({"title":"ALPHA"})"};
        // Spaces, a tab and an empty text all count as blank: of six lines, two are pages, and
        // they keep their order.
        QTest::newRow("blank lines around and between")
            << QStringList{" ", page("beta"), "\t", "", page("alpha"), "  "}
            << QStringList{page("beta"), page("alpha")}
            << QStringList{R"({"title":"BETA"})", R"({"title":"ALPHA"})"};
    }

    void blankUrlLinesAreSkipped() {
        QFETCH(QStringList, urls);
        QFETCH(QStringList, ran);
        QFETCH(QStringList, data);
        run(urls);

        QVERIFY2(messages().isEmpty(), qPrintable(messages().join(u'|')));
        QCOMPARE(_results->size(), 1);
        QCOMPARE(shownData(), data);
        QCOMPARE(shownUrls(), ran);
        QCOMPARE(_state->history()->count(), ran.size());
        QCOMPARE(_busy, (QList<bool>{true, false}));
    }

    void missingApiKeyIsShownAsAnErrorAndClearsTheFlag() {
        awaitTask(forgetApiKey());
        HistoryNotifier* history = _state->history();
        // Lets any history loading already under way finish before the spy is attached, so that
        // the spy sees only what the run causes.
        awaitTask(history->settled());
        QSignalSpy refreshed(history, &AsyncNotifier::statusChanged);
        run({page("alpha")});

        QCOMPARE(messages(), QStringList{"Error: Exception: API Key is missing. Enter your Gemini "
                                         "API key under Settings."});
        QCOMPARE(_results->size(), 0);
        // Unlike the input checks, a missing key is found after the flag has been raised, so the
        // flag must also be cleared on this path.
        QCOMPARE(_busy, (QList<bool>{true, false}));
        QCOMPARE(refreshed.size(), 0);
    }

    void resultIsShownWhenTheHistoryCannotBeWritten() {
        // A file where the database's folder should be: nothing can be written there.
        const QString folder = QFileInfo(_home.databasePath()).path();
        // Creates only the parent of the database's folder. The folder's own name must stay free
        // for the blocker file, since opening a directory for writing would fail.
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        run({page("alpha"), page("beta")});

        QCOMPARE(_results->size(), 1);
        QCOMPARE(shownData(), (QStringList{R"({"title":"ALPHA"})", R"({"title":"BETA"})"}));
        // Told at the first failed write, and again at the end with what stayed unwritten.
        QCOMPARE(messages().size(), 2);
        QVERIFY2(messages().first().startsWith(QStringLiteral(
                     "Error: the results cannot be recorded in the history, trying again: ")),
                 qPrintable(messages().first()));
        QVERIFY2(messages().first().contains(_home.databasePath()), qPrintable(messages().first()));
        QVERIFY2(messages().last().startsWith(QStringLiteral(
                     "Error: 2 results could not be recorded in the history: ")),
                 qPrintable(messages().last()));
        // The calls were made and paid for, so their usage is still reported.
        QVERIFY2(_controller->usageText().startsWith(
                     QStringLiteral("2 pages, 2 with data, 200 prompt tokens")),
                 qPrintable(_controller->usageText()));
        QCOMPARE(_busy, (QList<bool>{true, false}));
    }

    void stopKeepsWhatFinishedAndClearsTheFlag() {
        _pages.route("/silent", [](const HttpRequest&) {
            HttpResponse response;
            response.neverAnswer = true;
            return response;
        });
        // Started without waiting, since the test has to call stop() while the silent page is
        // still pending. The task is awaited afterwards, before anything is checked.
        auto running = _controller->handleScrapeAsync({page("alpha"), page("silent")}, schema,
                                                      QString(), false, 2, false);
        // Keeps the event loop turning until alpha is done. Stopping earlier could leave no
        // finished page to keep.
        QTRY_COMPARE_WITH_TIMEOUT(_controller->pagesDone(), 1, 10000);
        _controller->stop();
        awaitTask(std::move(running));

        QCOMPARE(messages(), QStringList{"Extraction stopped"});
        QCOMPARE(_busy, (QList<bool>{true, false}));
        QCOMPARE(_results->size(), 1);
        QCOMPARE(shownData(), QStringList{R"({"title":"ALPHA"})"});
        // 43 is the length of the expected text, so the figures that follow it are left out of the
        // comparison.
        QCOMPARE(_controller->usageText().left(43),
                 QStringLiteral("1 of 2 pages done, 1 stopped, 1 with data, "));
        // The result names the page that finished, not the one typed first or last.
        QCOMPARE(shownUrls(), QStringList{page("alpha")});
        QCOMPARE(_state->history()->count(), 1);
        QCOMPARE(_state->history()->held().first().url(), page("alpha"));
    }

    // The window killed midway (SIGKILL: nothing of it runs again) keeps the pages that had
    // finished, but for the last moments' few.
    void aKilledRunKeepsWhatFinished() {
        // Slows each answer so that the kill can land between page 30 and page 60; it is set back
        // to 0 once the process has ended.
        _gemini.setLatency(std::chrono::milliseconds(40));
        QStringList urls;
        // The query makes 60 different URLs out of one page.
        for (int i = 0; i < 60; ++i)
            urls << page("alpha") + QStringLiteral("?n=%1").arg(i);
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child gets its key through the environment.
        environment.insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("test-api-key"));
        window.setProcessEnvironment(environment);
        int done = 0;
        connect(&window, &QProcess::readyReadStandardOutput, this, [&] {
            // One signal may bring several lines or part of one, so only complete lines are read.
            // A line that is no number converts to 0 and cannot lower the highest count seen.
            while (window.canReadLine())
                done = std::max(done, QString::fromUtf8(window.readLine()).trimmed().toInt());
            if (done >= 30 && window.state() == QProcess::Running)
                window.kill();
        });
        window.start(QStringLiteral(WINDOW_RUN), urls);
        QVERIFY(window.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(window.state() == QProcess::NotRunning, 30000);
        _gemini.setLatency(std::chrono::milliseconds(0));
        // CrashExit tells a process ended by the kill from one that finished its 60 pages and
        // exited by itself.
        QCOMPARE(window.exitStatus(), QProcess::CrashExit);
        QVERIFY2(done >= 30 && done < 60, qPrintable(QString::number(done)));
        // The entries were written by another process, so the history is loaded again before
        // counting.
        awaitTask(_state->history()->refreshAsync());
        const int kept = int(awaitTask(_services->getHistoryUseCase().call()).size());
        // With 34 pages reported, at least 24 must be kept. The count may also exceed the reported
        // one, as pages can finish between the last line read and the kill, hence the upper limit
        // of 60.
        QVERIFY2(kept >= done - 10 && kept <= 60,
                 qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(done)));
    }

    // SIGTERM or Ctrl+C to the window: the run stops, its finished pages are recorded, and
    // only then does the program quit.
    void aSignalStopsTheRunAndQuitsOnceFinishedPagesAreRecorded_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void aSignalStopsTheRunAndQuitsOnceFinishedPagesAreRecorded() {
        QFETCH(int, signal);
        _pages.route("/silent", [](const HttpRequest&) {
            HttpResponse response;
            response.neverAnswer = true;
            return response;
        });
        // -1 means the quit callback has not run. It stores the history's count at that moment, so
        // a 1 proves alpha was recorded before quitting, not just by the end of the test.
        int historyAtQuit = -1;
        // Must exist before raise(): by default either signal would end the test program itself.
        WindowShutdown shutdown(*_state->scrapingLoading(),
                                [&] { historyAtQuit = int(_state->history()->count()); });
        auto running = _controller->handleScrapeAsync({page("alpha"), page("silent")}, schema,
                                                      QString(), false, 2, false);
        QTRY_COMPARE_WITH_TIMEOUT(_controller->pagesDone(), 1, 10000);
        QCOMPARE(historyAtQuit, -1);
        ::raise(signal);
        awaitTask(std::move(running));
        // The callback may come a little after the run's task ends, so the value is polled for.
        QTRY_COMPARE_WITH_TIMEOUT(historyAtQuit, 1, 5000);
        QCOMPARE(_state->history()->held().first().url(), page("alpha"));
    }

    void aSignalWithNothingRunningQuitsAtOnce() {
        bool quit = false;
        WindowShutdown shutdown(*_state->scrapingLoading(), [&] { quit = true; });
        ::raise(SIGTERM);
        // Waits through the event loop instead of expecting the callback to have run by the time
        // raise() returns.
        QTRY_VERIFY_WITH_TIMEOUT(quit, 5000);
    }

    void browsingSchemasWithNoneSaidSoAndGivesNothing() {
        const QVariant picked = awaitTask(_controller->browseSchemasAsync());
        // A null value is how a caller tells that nothing was picked; the message is a plain
        // notice without the "Error: " prefix.
        QVERIFY(picked.isNull());
        QCOMPARE(messages(), QStringList{"No saved schemas found"});
    }

    void browsingTemplatesGivesEveryTemplateAsAnItem() {
        const QVariantList items = awaitTask(_controller->browseTemplatesAsync()).toList();
        // The test saves no template of its own, so these three are there from the start, and the
        // first is marked as predefined.
        QCOMPARE(items.size(), 3);
        const QVariantMap first = items.first().toMap();
        QCOMPARE(first.value(QStringLiteral("isPredefined")), QVariant(true));
        QVERIFY(first.value(QStringLiteral("fieldCount")).toInt() > 0);
        QVERIFY(messages().isEmpty());
    }
};

// Provides the application object whose event loop the awaited tasks and the QTRY checks depend
// on.
QTEST_MAIN(TestScrapeController)
#include "test_scrape_controller.moc"
