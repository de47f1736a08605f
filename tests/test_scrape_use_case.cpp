/*
 * Drives the scrape use case from call to stored history, against a local page server, a scripted
 * model server and a real database in a temporary home. A page's upper-case name ties the steps
 * together: the page server puts it in the title, the model server looks for it in the prompt and
 * answers with it, and the checks expect it in the recorded result. The home and the API key are
 * set up again before each test, while the servers, the repositories and the use case live as long
 * as the class. Counts of requests and writes therefore run on between tests and are zeroed or
 * compared with an earlier value.
 */
#include "await_task.h"
#include "data/models/scrape_history_model.h"
#include "data/repositories/list_database.h"
#include "data/repositories/scraper_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "domain/usecases/history_chunk_writer.h"
#include "domain/usecases/history_not_recorded_exception.h"
#include "domain/usecases/scrape_use_case.h"
#include "fake_gemini_server.h"
#include "forget_api_key.h"
#include "http_test_server.h"
#include "temporary_config_home.h"
#include <tessivo/exceptions.h>

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace veltrane;
using namespace testsupport;

namespace {

// The order of the two fields matters: sameFieldsAreNamesAndTypesInOrder expects the same pair the
// other way round to count as a different schema.
const tessivo::FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")},
                                  {QStringLiteral("price"), QStringLiteral("number")}};
const QString instructions = QStringLiteral("Prices in euros.");

// Keeps order and repeats, so one comparison with a list of URLs checks the order, the number and
// the content of the records.
QStringList urlsOf(const QList<ScrapeHistory>& records) {
    QStringList urls;
    for (const auto& record : records)
        urls << record.url();
    return urls;
}

// Reads the table through its own ListDatabase instead of the repository under test, so the checks
// see what was really stored. A read that gives no value comes back as an empty list, just like an
// empty history; a test that must tell the two apart needs an entry it knows is there.
QStringList storedUrls() {
    QStringList urls;
    for (const QString& text :
         ListDatabase().readTexts(QStringLiteral("scrape_history")).value_or(QStringList{}))
        urls << ScrapeHistoryModel::fromJson(tessivo::Json::parse(text.toStdString())).url();
    return urls;
}

// The real store, counting the writes that saving the history makes.
class CountingScraperRepository : public ScraperRepositoryImpl {
public:
    // Counts calls, not entries or successes.
    int historyWrites = 0;

    QCoro::Task<> saveHistory(ScrapeHistory history) override {
        // Counted when the call is made, before the returned task has done its work, so a write
        // that fails later is counted too. historyIsWrittenAChunkAtATime relies on this to see
        // that a write was tried.
        ++historyWrites;
        return ScraperRepositoryImpl::saveHistory(std::move(history));
    }
    // A batch counts once however many entries it carries, which tells one write for a whole run
    // from one write per record. The default argument is repeated because an override does not
    // inherit it for calls made through this class.
    QCoro::Task<>
    saveHistoryEntries(QList<ScrapeHistory> entries,
                       std::optional<std::chrono::milliseconds> busyWait = std::nullopt) override {
        ++historyWrites;
        return ScraperRepositoryImpl::saveHistoryEntries(std::move(entries), busyWait);
    }
};

} // namespace

class TestScrapeUseCase : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    HttpTestServer _pages;
    FakeGeminiServer _gemini;
    // Kept under its concrete type and shared with the use case: the tests read historyWrites on
    // the very object a run writes through.
    std::shared_ptr<CountingScraperRepository> _scraper =
        std::make_shared<CountingScraperRepository>();
    std::shared_ptr<SettingsRepositoryImpl> _settings = std::make_shared<SettingsRepositoryImpl>();
    // Members are initialised in the order of their declaration, so both repositories have to
    // stand above the use case that receives them.
    ScrapeUseCase _scrape{_scraper, _settings};

    // page("alpha") gives the local server's address with the path /alpha, the form in which
    // initTestCase registers its routes.
    QString page(const char* name) const { return _pages.url(QStringLiteral("/") + name); }

private slots:
    void initTestCase() {
        // Points the model requests at the local server. It is done before the first test, so the
        // address is in place before any run starts.
        qputenv("TESSIVO_GEMINI_BASE_URL", _gemini.baseUrl().toUtf8());
        for (const char* name : {"alpha", "beta", "gamma", "broken"}) {
            // The path stays in lower case and the text is in upper case. The responder's search
            // is case-sensitive, so a URL such as .../alpha in a prompt cannot match; only the
            // page's own text can.
            const QByteArray title = QByteArray(name).toUpper();
            // The title is captured by value because the handler runs long after this turn of the
            // loop has ended.
            _pages.route("/" + QByteArray(name), [title](const HttpRequest&) {
                return HttpResponse::html("<html><head><title>" + title +
                                          "</title></head><body><h1>" + title +
                                          "</h1><p>A page long enough to be worth reading, about "
                                          "desk lamps and their prices.</p></body></html>");
            });
        }
        // The model answers with the page's title, and fails for the broken page.
        _gemini.setResponder([](const GeminiRequest& request) {
            // The reply depends on the prompt alone, not on the order of arrival, so runs with
            // several requests under way still get a fixed answer for each page.
            const QString prompt = request.prompt();
            if (prompt.contains(QStringLiteral("BROKEN")))
                return GeminiReply::error(400, QStringLiteral("INVALID_ARGUMENT"),
                                          QStringLiteral("Request contains an invalid argument."));
            for (const char* title : {"ALPHA", "BETA", "GAMMA"}) {
                if (prompt.contains(QLatin1String(title)))
                    return GeminiReply::text(
                        QStringLiteral(R"({"title":"%1","price":null})").arg(QLatin1String(title)));
            }
            // A prompt with none of the names gets an empty object, which would fail the
            // comparisons of results instead of looking like one of the pages.
            return GeminiReply::text(QStringLiteral("{}"));
        });
    }

    // Qt Test calls this before each test and each data row. The key has to be saved every time
    // because failuresBeforeExtractionRecordNothing removes or replaces it.
    void init() {
        _home.reset();
        awaitTask(_settings->saveApiKey(QStringLiteral("test-api-key")));
    }

    void cleanupTestCase() { awaitTask(forgetApiKey()); }

    void oneUrlIsRecordedAtTheFront() {
        // An entry is stored beforehand so that the front of the history means something: with an
        // empty history the new record would be first in any case.
        const ScrapeHistory earlier(QStringLiteral("https://earlier.test/"), schema, QString(),
                                    QStringLiteral("null"));
        awaitTask(_scraper->saveHistory(earlier));

        const auto records =
            awaitTask(_scrape.call(3, instructions, schema, {page("alpha")}, false));
        // The call returns the records of this run only, so there is one here although the history
        // then holds two.
        QCOMPARE(records.size(), 1);
        const ScrapeHistory& record = records.first();
        QCOMPARE(record.url(), page("alpha"));
        QCOMPARE(record.schema(), schema);
        QCOMPARE(record.customInstructions(), std::optional(instructions));
        // Compared as text, so the order of the keys and the explicit null for the price have to
        // come through as the model sent them.
        QCOMPARE(record.resultData(), QStringLiteral(R"({"title":"ALPHA","price":null})"));

        const auto history = awaitTask(_scraper->getHistory());
        QCOMPARE(history.size(), 2);
        // Compares the whole record and not just its URL: what the history gives back has to equal
        // what the caller was handed.
        QCOMPARE(history.first(), record);
        QCOMPARE(_gemini.requests().last().apiKey(), QByteArray("test-api-key"));
    }

    void severalUrlsReturnInOrderAndAreStoredLastFirst() {
        QList<std::pair<int, int>> progress;
        // The JavaScript switch holds for a batch too: every page is rendered, once.
        const auto before = _pages.requests().size();
        // Earlier tests have already written through the same repository, so the count starts
        // afresh here.
        _scraper->historyWrites = 0;
        // With three pages and two at a time, the pages need not finish in the order they were
        // given. The returned records have to follow the given order all the same.
        const auto records = awaitTask(_scrape.call(2, instructions, schema,
                                                    {page("alpha"), page("beta"), page("gamma")},
                                                    true, [&](int done, int total) {
                                                        progress.append({done, total});
                                                    }));

        QCOMPARE(urlsOf(records), (QStringList{page("alpha"), page("beta"), page("gamma")}));
        QCOMPARE(records[1].resultData(), QStringLiteral(R"({"title":"BETA","price":null})"));
        // The history shows the newest entry first, so a run given as alpha, beta, gamma is stored
        // as gamma, beta, alpha. The same order is checked again below through the repository.
        QCOMPARE(storedUrls(), (QStringList{page("gamma"), page("beta"), page("alpha")}));
        QCOMPARE(_scraper->historyWrites, 1); // the whole run in one write
        QCOMPARE(urlsOf(awaitTask(_scraper->getHistory())),
                 (QStringList{page("gamma"), page("beta"), page("alpha")}));
        int rendered = 0;
        // Skips the requests that earlier tests made to the same server, so only this run's are
        // looked at.
        for (const auto& request : _pages.requests().mid(before)) {
            QVERIFY(!request.header("User-Agent").startsWith("Tessivo/"));
            // The comparison adds 1 for a page and 0 for the icon, which a browser engine may ask
            // for by itself. Three pages and one icon request therefore still give 3.
            rendered += request.path() != "/favicon.ico";
        }
        QCOMPARE(rendered, 3);
        QVERIFY(!progress.isEmpty());
        // Only the last report is fixed, at 3 of 3. The steps before it are left open, since they
        // depend on how the pages overlap.
        QCOMPARE(progress.last(), std::make_pair(3, 3));
    }

    void failedUrlIsRecordedAsNull() {
        // A page the model refuses does not make the call throw. It comes back as a record whose
        // result is the text null.
        const auto single = awaitTask(_scrape.call(1, QString(), schema, {page("broken")}, false));
        QCOMPARE(single.first().resultData(), QStringLiteral("null"));

        const auto batch =
            awaitTask(_scrape.call(2, QString(), schema, {page("broken"), page("beta")}, false));
        // The failed page keeps its place in the batch and does not disturb its neighbour, so
        // index 1 still belongs to beta.
        QCOMPARE(batch[0].resultData(), QStringLiteral("null"));
        QCOMPARE(batch[1].resultData(), QStringLiteral(R"({"title":"BETA","price":null})"));
        // One record from the single run and two from the batch make three: a failed page takes up
        // a history entry like any other.
        QCOMPARE(awaitTask(_scraper->getHistory()).size(), 3);
    }

    // The rows differ in the number of URLs because the message has a singular and a plural form.
    // The second row also mixes in a page that fails, which must be handed back with the others.
    void resultsOutliveAHistoryThatCannotBeWritten_data() {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("message");
        QTest::newRow("one URL") << QStringList{"alpha"}
                                 << "The result could not be recorded in the history: ";
        QTest::newRow("several URLs") << QStringList{"alpha", "broken", "gamma"}
                                      << "The results could not be recorded in the history: ";
    }

    void resultsOutliveAHistoryThatCannotBeWritten() {
        QFETCH(QStringList, pages);
        QFETCH(QString, message);
        QStringList urls;
        for (const QString& name : pages)
            urls << page(name.toLatin1().constData());
        // A file where the database's folder should be: nothing can be written there.
        const QString folder = QFileInfo(_home.databasePath()).path();
        // Only the parent is created, since the folder's own name has to stay free for the file
        // that takes its place.
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        // Opening for writing creates the file, and from then on no folder of that name can be
        // made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));

        try {
            awaitTask(_scrape.call(2, QString(), schema, urls, false));
            QFAIL("the unwritten history went unreported");
        } catch (const HistoryNotRecordedException& error) {
            // The exception carries every record of the run in the order of the URLs, so the
            // caller loses no result, not even the null of the broken page.
            QCOMPARE(urlsOf(error.records()), urls);
            QCOMPARE(error.records().first().resultData(),
                     QStringLiteral(R"({"title":"ALPHA","price":null})"));
            QVERIFY2(error.message().startsWith(message + error.cause()),
                     qPrintable(error.message()));
            // The cause has to name the database's path, so that the user can tell which file is
            // meant.
            QVERIFY2(error.cause().contains(_home.databasePath()), qPrintable(error.cause()));
            // The cause is shown within a longer sentence, so it must not bring the class-like
            // prefix that toString() puts before a message elsewhere.
            QVERIFY(!error.cause().startsWith(QStringLiteral("Exception")));
        }
    }

    // A long run's entries are written a chunk at a time: at once when a chunk is full, after
    // the delay otherwise. A write that fails keeps its entries for the next one, and what
    // is still unwritten at the end is reported with the entries.
    void historyIsWrittenAChunkAtATime() {
        using namespace std::chrono_literals;
        // The number in the URL is the order of adding, which makes the order in the store
        // readable from the URLs alone.
        const auto entry = [](int n) {
            return ScrapeHistory(QStringLiteral("https://e.test/%1").arg(n), schema, {},
                                 QStringLiteral("{}"));
        };
        // Counts downwards, as the history lists the newest first: urls(7, 1) is 7, 6, 5, 4, 3, 2,
        // 1, and urls(12, 12) is the single entry 12.
        const auto urls = [](int from, int to) {
            QStringList list;
            for (int n = from; n >= to; --n)
                list << QStringLiteral("https://e.test/%1").arg(n);
            return list;
        };
        // A chunk is full at three entries, and a smaller one waits 20 ms. The small values let
        // the test reach both cases quickly.
        const HistoryChunkWriter::Settings small{.chunkSize = 3, .delay = 20ms};
        // All the counts below are differences from this value, so writes made by earlier tests do
        // not matter.
        const int before = _scraper->historyWrites;
        {
            HistoryChunkWriter writer(*_scraper, small);
            // Entry 3 fills the chunk and starts the first write at once. Entries 4 to 7 arrive
            // during it, and although there are enough for another full chunk they wait and go
            // together, which makes two writes for seven entries.
            for (int n = 1; n <= 7; ++n)
                writer.add(entry(n));
            // The first chunk is being written (off this thread); what came meanwhile waits
            // for it and then goes as one.
            QCOMPARE(_scraper->historyWrites - before, 1);
            // The waiting check runs the event loop, which the writer needs in order to learn that
            // the first write has ended and to start the second.
            QTRY_COMPARE(storedUrls(), urls(7, 1)); // the last to finish in front
            awaitTask(writer.finish());
            // Still two: everything was stored before finish() was called, so it had nothing left
            // to write.
            QCOMPARE(_scraper->historyWrites - before, 2);
        }

        // A file where the database's folder should be: nothing can be written there.
        _home.reset();
        const QString folder = QFileInfo(_home.databasePath()).path();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        HistoryChunkWriter writer(*_scraper, small);
        // Three entries fill a chunk again, so the write starts with the last add() and does not
        // wait for the delay.
        for (int n = 8; n <= 10; ++n)
            writer.add(entry(n));
        QCOMPARE(_scraper->historyWrites - before, 3); // tried
        // Five times the delay of 20 ms, which gives the failed write time to report back while
        // the folder is still blocked.
        QTest::qWait(100);                             // and failed
        // QFile::remove() closes the file before deleting it, so the same object can be opened
        // again further down.
        QVERIFY(blocker.remove());
        writer.add(entry(11));
        // Entries 8 to 10 of the failed write and the later 11 are all stored, in their order and
        // without repeats.
        QTRY_COMPARE(storedUrls(), urls(11, 8));

        _home.reset();
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        writer.add(entry(12));
        try {
            // Only entry 12 is unwritten at this point, so it alone is reported. The entries
            // stored earlier are not listed again, although the same writer handled them.
            awaitTask(writer.finish());
            QFAIL("the unwritten entry went unreported");
        } catch (const HistoryNotRecordedException& error) {
            QCOMPARE(urlsOf(error.records()), urls(12, 12));
        }
    }

    // A history that cannot be written is told of at once, once, while the writes are tried
    // again; when it stays so (here: three entries waiting) the run takes no further URL and
    // ends with what it has, every entry it holds reported as not recorded.
    void anUnwritableHistoryEndsTheRunsIntake() {
        const QString folder = QFileInfo(_home.databasePath()).path();
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QStringList told;
        ScrapeUseCase::StreamCallbacks callbacks;
        // Appends without any check for repeats, so the size of the list shows how often the run
        // spoke up.
        callbacks.onHistoryTrouble = [&told](const QString& cause) { told << cause; };
        QStringList urls;
        // The query makes twenty different URLs out of one page. Twenty is well above the limit
        // checked below, so running through all of them would show that the intake never stopped.
        for (int n = 0; n < 20; ++n)
            urls << page("alpha") + QStringLiteral("?n=%1").arg(n);
        qsizetype next = 0;
        // Hands out one URL per call and an empty optional at the end. It refers to next and urls
        // in this function, which stay alive because the run is awaited here before they go.
        tessivo::UrlSource source = [&]() -> QCoro::Task<std::optional<QString>> {
            co_return next < urls.size() ? std::optional(urls[next++]) : std::nullopt;
        };
        using namespace std::chrono_literals;
        // One page at a time, and a chunk of one entry, so each finished page leads to a write as
        // soon as possible. With mostWaiting at 3, the third entry held back is what ends the
        // intake.
        const StreamedRun run =
            awaitTask(_scrape.stream(1, QString(), schema, std::move(source), {}, false, callbacks,
                                     {.chunkSize = 1, .delay = 10ms, .mostWaiting = 3}));

        QVERIFY(run.historyGaveUp);
        // At least three pages have to finish before three entries can be waiting. The upper bound
        // leaves room for pages that finish while a write is still failing, yet stays far from the
        // twenty on offer.
        QVERIFY2(run.pages >= 3 && run.pages < 10, qPrintable(QString::number(run.pages)));
        // The writes are tried again and fail again, but the callback has to speak only once.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Could not open the database ")),
                 qPrintable(told.first()));
        try {
            // The stream gives its failure back as an exception pointer beside the counts instead
            // of throwing it, so it is thrown here to reach the records inside.
            std::rethrow_exception(run.notRecorded);
        } catch (const HistoryNotRecordedException& error) {
            // No write succeeded, so the entries reported as unrecorded have to match the finished
            // pages one for one.
            QCOMPARE(error.records().size(), run.pages);
        }
    }

    void sameFieldsAreNamesAndTypesInOrder_data() {
        QTest::addColumn<QStringList>("fields"); // name:type, compared with title:string
        QTest::addColumn<bool>("same");          // and price:number
        QTest::newRow("same") << QStringList{"title:string", "price:number"} << true;
        // Types are compared without regard to case or surrounding spaces: " NUMBER " after the
        // colon equals number. Names get no such leeway, as the row with Title shows.
        QTest::newRow("types in another case")
            << QStringList{"title:String", "price: NUMBER "} << true;
        QTest::newRow("another order") << QStringList{"price:number", "title:string"} << false;
        QTest::newRow("another type") << QStringList{"title:string", "price:string"} << false;
        QTest::newRow("a name in another case")
            << QStringList{"Title:string", "price:number"} << false;
        QTest::newRow("one field more")
            << QStringList{"title:string", "price:number", "link:url"} << false;
        QTest::newRow("one field less") << QStringList{"title:string"} << false;
    }

    void sameFieldsAreNamesAndTypesInOrder() {
        QFETCH(QStringList, fields);
        QFETCH(bool, same);
        tessivo::FieldSchema other;
        // The text before the first colon becomes the name and everything after it the type,
        // spaces included. Fields are set in the order of the row, which the test of another order
        // depends on.
        for (const QString& field : fields)
            other.set(field.section(u':', 0, 0), field.section(u':', 1));
        QCOMPARE(ScrapeUseCase::sameFields(schema, other), same);
    }

    // One number format and the singular where it is due, whatever the counts.
    void usageSummaryWording_data() {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("withData");
        QTest::addColumn<int>("stoppedOf"); // the URLs of a stopped run; 0: not stopped
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << 1 << 1 << 0
                             << "1 page, 1 with data, 1 prompt token, 1 response token";
        QTest::newRow("thousands") << 1000 << 1000 << 0
                                   << "1,000 pages, 1,000 with data, 1,000 prompt tokens, "
                                      "1,000 response tokens";
        QTest::newRow("stopped with one left")
            << 2 << 2 << 3
            << "2 of 3 pages done, 1 stopped, 2 with data, 2 prompt tokens, "
               "2 response tokens";
        // 1,200 requested less 1 done leaves 1,199 stopped. The token words follow their own
        // count, so they are singular here although the pages are not.
        QTest::newRow("stopped with one done")
            << 1 << 0 << 1200
            << "1 of 1,200 pages done, 1,199 stopped, 0 with data, "
               "1 prompt token, 1 response token";
        // A stopped run with all its URLs done has nothing left over, so it is worded like one
        // that ran to its end.
        QTest::newRow("stopped after the last page finished")
            << 2 << 1 << 2 << "2 pages, 1 with data, 2 prompt tokens, 2 response tokens";
    }

    void usageSummaryWording() {
        QFETCH(int, pages);
        QFETCH(int, withData);
        QFETCH(int, stoppedOf);
        QFETCH(QString, expected);
        // One field is enough here and hides the schema of the same name above; the summary is
        // about counts, not fields.
        const tessivo::FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")}};
        ScrapeRun run;
        // Each page brings one prompt token and one response token, so both totals equal the
        // number of pages. The first withData records hold an object and the rest the text null,
        // which does not count as data.
        for (int i = 0; i < pages; ++i) {
            run.records.append(
                ScrapeHistory(QStringLiteral("https://a.test/"), schema, {},
                              i < withData ? QStringLiteral("{}") : QStringLiteral("null")));
            run.tokenUsages.append(tessivo::TokenUsage{1, 1, 2});
        }
        run.stopped = stoppedOf > 0;
        // A run that was not stopped has as many URLs requested as pages done.
        run.requested = stoppedOf > 0 ? stoppedOf : pages;
        QCOMPARE(run.usageSummary(), expected);
    }

    void failuresBeforeExtractionRecordNothing_data() {
        // An empty optional means that no key is saved at all, which is a different state from a
        // saved key with no characters.
        QTest::addColumn<std::optional<QString>>("apiKey");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<int>("concurrency");
        QTest::addColumn<QString>("failure");

        const QString url = QStringLiteral("http://127.0.0.1:9/never-fetched");
        QTest::newRow("key never saved") << std::optional<QString>() << QStringList{url} << 1
                                         << QStringLiteral("Exception: API Key is missing");
        QTest::newRow("key saved empty") << std::optional(QString()) << QStringList{url, url} << 1
                                         << QStringLiteral("Exception: API Key is missing");
        // Two spaces are not taken for a missing key as an empty one is; they are refused later
        // with a message of their own.
        QTest::newRow("key blank")
            << std::optional(QStringLiteral("  ")) << QStringList{url} << 1
            << QStringLiteral("Invalid argument(s): API key cannot be empty");
        QTest::newRow("no URLs") << std::optional(QStringLiteral("k")) << QStringList{} << 1
                                 << QStringLiteral(
                                        "Invalid argument(s): URLs list cannot be empty");
        QTest::newRow("concurrency 0")
            << std::optional(QStringLiteral("k")) << QStringList{url, url} << 0
            << QStringLiteral("Invalid argument(s): Concurrency must be at least 1");
    }

    void failuresBeforeExtractionRecordNothing() {
        QFETCH(std::optional<QString>, apiKey);
        QFETCH(QStringList, urls);
        QFETCH(int, concurrency);
        QFETCH(QString, failure);

        // This entry shows that the history was readable and left alone. Without it, an empty list
        // from storedUrls() could also mean that the read failed.
        awaitTask(_scraper->saveHistory(ScrapeHistory(QStringLiteral("https://kept.test/"), schema,
                                                      QString(), QStringLiteral("null"))));
        // init() has just saved a key, so it has to go before the row's own state is set up.
        awaitTask(forgetApiKey());
        if (apiKey)
            awaitTask(_settings->saveApiKey(*apiKey));
        // The server's list holds the requests of all earlier tests, so only a change in its
        // length counts.
        const auto modelCalls = _gemini.requests().size();
        try {
            awaitTask(_scrape.call(concurrency, QString(), schema, urls, false));
            QFAIL("the extraction did not fail");
        } catch (const tessivo::Error& error) {
            // The whole text is compared, prefix included, since the prefix tells a general
            // exception from an invalid argument.
            QCOMPARE(error.toString(), failure);
        }
        QCOMPARE(storedUrls(), QStringList{QStringLiteral("https://kept.test/")});
        QCOMPARE(_gemini.requests().size(), modelCalls);
    }
};

// The tests need an event loop but no window, so a core application is enough. The moc output is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestScrapeUseCase)
#include "test_scrape_use_case.moc"
