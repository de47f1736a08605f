// The state graph over the real stores in a throw-away home: lazily made providers, the
// notifiers' states and model updates, and the retry of a failed first load.
#include "await_task.h"
#include "forget_api_key.h"
#include "data/repositories/list_database.h"
#include "data/repositories/preferences_store.h"
#include "presentation/providers/api_key_notifier.h"
#include "presentation/providers/app_state.h"
#include "temporary_config_home.h"
#include <tessivo/exceptions.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <numeric>
#include <stdexcept>

using namespace veltrane;
using namespace std::chrono_literals;
using testsupport::awaitTask;
using Status = AsyncStatus::Status;

namespace {

const tessivo::FieldSchema schema{{QStringLiteral("title"), QStringLiteral("string")}};

// Records each wait instead of waiting, and runs a step before the retry it delays.
struct RecordedWaits {
    // The list keeps the waits in the order they were asked for, which lets a test compare the
    // whole sequence of retries.
    QList<std::chrono::milliseconds> waits;
    // Starts as a step that does nothing, so delay() can call it without checking for an empty
    // function.
    std::function<void()> beforeRetry = [] {};

    AsyncNotifier::Delay delay() {
        // The lambda keeps a pointer to this object, which must therefore outlive the notifier
        // that uses it. It finishes without ever suspending, so a retry follows straight away and
        // a series of them runs within the call that started it.
        return [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            waits.append(wait);
            beforeRetry();
            co_return;
        };
    }
};

// A notifier whose loads fail with the given failures, in turn, then succeed.
class ScriptedNotifier : public AsyncNotifier {
public:
    ScriptedNotifier(QList<std::exception_ptr> failures, Delay delay)
        : AsyncNotifier(std::move(delay), nullptr)
        , _failures(std::move(failures)) {}

    int loads = 0;

protected:
    // Each load uses up one failure from the front, and an empty list means success. The count
    // goes up first, so failed loads are included. An exception thrown here is kept in the task
    // and reaches whoever awaits it.
    QCoro::Task<> fetch() override {
        ++loads;
        if (!_failures.isEmpty())
            std::rethrow_exception(_failures.takeFirst());
        co_return;
    }

private:
    QList<std::exception_ptr> _failures;
};

// The kind of failure that is retried, in contrast to the std::invalid_argument in
// storedDataOfTheWrongShapeIsNotRetried.
std::exception_ptr plainFailure() {
    return std::make_exception_ptr(tessivo::PlainException(QStringLiteral("store unavailable")));
}

// Goes through the notifier's rows and not the store, so it shows what a view would show, in the
// same order.
QStringList idsOf(const ListNotifier& notifier) {
    QStringList ids;
    for (int row = 0; row < notifier.count(); ++row)
        ids << notifier.get(row).value(QStringLiteral("entryId")).toString();
    return ids;
}

// Any key other than the first two gives the templates, so a new data row with another key needs a
// branch here.
ListNotifier* notifierFor(AppState& state, const QString& key) {
    if (key == u"scrape_history")
        return state.history();
    if (key == u"saved_schemas")
        return state.savedSchemas();
    return state.templates();
}

} // namespace

class TestStateGraph : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;

    // Every status a notifier passes through from now on.
    static std::shared_ptr<QList<Status>> watch(AsyncNotifier* notifier) {
        // The list is shared with the connected lambda, so it stays valid for both sides. The
        // status at the time of the call is not recorded; only later signals add to it.
        auto seen = std::make_shared<QList<Status>>();
        connect(notifier, &AsyncNotifier::statusChanged, notifier,
                [notifier, seen] { seen->append(notifier->status()); });
        return seen;
    }

private slots:
    void init() { _home.reset(); }

    // Each comparison calls the same getter twice, so a getter that made a new object each time
    // would fail it.
    void providersAreMadeOnceAndShareTheirStores() {
        AppServices services;
        AppState state(services);
        QCOMPARE(state.history(), state.history());
        QCOMPARE(services.scraperRepository(), services.scraperRepository());
        QCOMPARE(&services.scrapeUseCase(), &services.scrapeUseCase());
        QCOMPARE(&state.services(), &services);
        QVERIFY(!state.scrapingLoading()->loading());
    }

    // A key saved by another process (a terminal's "veltrane key set") shows once the window
    // rechecks, without a load in between.
    void aKeySetElsewhereShowsOnRecheck() {
        AppServices services;
        AppState state(services);
        ApiKeyNotifier* notifier = state.apiKey();
        awaitTask(notifier->settled());
        // A first key is saved and seen before watching starts, so the list afterwards holds only
        // what the second change causes.
        awaitTask(services.manageSettingsUseCase().saveApiKey(QStringLiteral("AIzaFirstKey0123456789")));
        awaitTask(notifier->recheckAsync());
        const auto seen = watch(notifier);
        // A second set of services shares no objects with the first, so the new key can only reach
        // the window through the credential store.
        AppServices terminal;
        awaitTask(terminal.manageSettingsUseCase().saveApiKey(QStringLiteral("AIzaSetFromATerminal1")));
        awaitTask(notifier->recheckAsync());
        QCOMPARE(notifier->key(), QStringLiteral("AIzaSetFromATerminal1"));
        // Data without a Loading before it: the recheck replaces the key without a spinner in
        // between.
        QCOMPARE(*seen, QList<Status>{Status::Data});
        // The key is not left behind for the tests that follow.
        awaitTask(forgetApiKey());
    }

    void retryWaitsDoubleUpToTheCapTenTimesThenFail() {
        RecordedWaits recorded;
        // Eleven failures are one first load and ten retries, exactly enough to use up every
        // attempt.
        ScriptedNotifier notifier(QList<std::exception_ptr>(11, plainFailure()), recorded.delay());
        const auto seen = watch(&notifier);
        // No wait suspends here, so all the loads are over when start() returns and the checks can
        // follow directly.
        notifier.start();

        QCOMPARE(notifier.loads, 11);
        const QList<std::chrono::milliseconds> expected{200ms,  400ms,  800ms,  1600ms, 3200ms,
                                                        6400ms, 6400ms, 6400ms, 6400ms, 6400ms};
        QCOMPARE(recorded.waits, expected);
        // The doubling waits 200 to 3200 ms add up to 6200 ms and the five at the cap to 32000 ms,
        // so a load that keeps failing gives up after 38.2 seconds of waiting.
        QCOMPARE(std::accumulate(expected.begin(), expected.end(), 0ms), 38200ms);
        // The failures on the way are not shown; the status changes once, when no retry is left.
        QCOMPARE(*seen, QList<Status>{Status::Error});
        QCOMPARE(notifier.errorText(), QStringLiteral("Exception: store unavailable"));
    }

    void oneFailureThenDataAfterTheFirstWait() {
        RecordedWaits recorded;
        ScriptedNotifier notifier({plainFailure()}, recorded.delay());
        const auto seen = watch(&notifier);
        notifier.start();

        QCOMPARE(recorded.waits, QList<std::chrono::milliseconds>{200ms});
        // The failure that was made good by the retry never appears as an error.
        QCOMPARE(*seen, QList<Status>{Status::Data});
    }

    void storedDataOfTheWrongShapeIsNotRetried() {
        RecordedWaits recorded;
        ScriptedNotifier notifier(
            {std::make_exception_ptr(std::invalid_argument("an entry is not valid JSON"))},
            recorded.delay());
        notifier.start();

        // Reading the same bad data again would give the same result, so this type of failure ends
        // the loading at once.
        QCOMPARE(notifier.loads, 1);
        QVERIFY(recorded.waits.isEmpty());
        QCOMPARE(notifier.status(), Status::Error);
    }

    // The real store: a database that cannot be opened fails every load; it heals before the
    // first retry here.
    void historyLoadRetriesTheStore() {
        // A folder with the database's own name stands where the file should be, so opening it
        // fails.
        QVERIFY(QDir().mkpath(_home.databasePath()));
        RecordedWaits recorded;
        // Runs inside the first wait, so the second load already finds the way clear.
        recorded.beforeRetry = [&] { QDir(_home.databasePath()).removeRecursively(); };
        AppServices services;
        AppState state(services, recorded.delay());

        awaitTask(state.history()->settled());
        QCOMPARE(state.history()->status(), Status::Data);
        // One wait means one failed load and one that succeeded.
        QCOMPARE(recorded.waits.size(), 1);
        QCOMPARE(state.history()->count(), 0);
    }

    void historyPatchesRowsInPlace() {
        AppServices seed;
        // Saved one after the other, so the history then lists them as c, b, a.
        for (const char* url : {"https://a.test/", "https://b.test/", "https://c.test/"})
            awaitTask(seed.scraperRepository()->saveHistory(
                ScrapeHistory(QString::fromLatin1(url), schema, std::nullopt, "null")));

        // Services other than those that saved the entries, so the rows come from the database and
        // not from objects still in memory.
        AppServices services;
        AppState state(services);
        HistoryNotifier* history = state.history();
        // Read on a worker thread, so the window keeps drawing while a long history loads.
        QCOMPARE(history->status(), Status::Loading);
        awaitTask(history->settled());
        const QStringList ids = idsOf(*history);
        QCOMPARE(history->get(0).value(QStringLiteral("url")), QVariant("https://c.test/"));
        QCOMPARE(history->get(0).value(QStringLiteral("fieldNames")),
                 QVariant(QStringList{"title"}));

        // The spies are attached after the first load, so filling the empty list is not counted.
        QSignalSpy removed(history->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(history->model(), &QAbstractItemModel::modelReset);
        // With c, b, a in the list this deletes b and leaves the first and third ids.
        awaitTask(history->deleteItemAsync(ids[1]));
        QCOMPARE(idsOf(*history), (QStringList{ids[0], ids[2]}));
        QCOMPARE(removed.size(), 1);

        // An id the list does not hold changes nothing but still sets data.
        awaitTask(history->deleteItemAsync(QStringLiteral("no-such-id")));
        QCOMPARE(idsOf(*history), (QStringList{ids[0], ids[2]}));

        // A new run's entry comes in at the top of a refresh as one inserted row.
        awaitTask(services.scraperRepository()->saveHistory(
            ScrapeHistory(QStringLiteral("https://d.test/"), schema, std::nullopt, "null")));
        QSignalSpy inserted(history->model(), &QAbstractItemModel::rowsInserted);
        const auto seen = watch(history);
        awaitTask(history->refreshAsync());
        QCOMPARE(*seen, (QList<Status>{Status::Loading, Status::Data}));
        QCOMPARE(inserted.size(), 1);
        // The second argument of rowsInserted is the first new row, so 0 puts the entry at the
        // top.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(history->count(), 3);

        awaitTask(history->clearAsync());
        QCOMPARE(history->count(), 0);
        // Neither the deletion, the refresh nor the clearing reset the model. A reset would make a
        // view lose its scroll position and selection.
        QCOMPARE(reset.size(), 0);
        QVERIFY(awaitTask(services.getHistoryUseCase().call()).isEmpty());
    }

    // The window holds a page of the history and reads the next as a view reaches the end; a
    // refresh keeps what was scrolled through.
    void historyComesAPageAtATime() {
        AppServices seed;
        QList<ScrapeHistory> entries;
        for (int i = 0; i < 120; ++i)
            entries << ScrapeHistory(QStringLiteral("https://%1.test/").arg(i), schema,
                                     std::nullopt, "null");
        // Stored in a single call, which is much quicker than 120 separate ones and keeps their
        // order.
        awaitTask(seed.scraperRepository()->saveHistoryEntries(entries));

        AppServices services;
        AppState state(services);
        HistoryNotifier* history = state.history();
        awaitTask(history->settled());
        QCOMPARE(history->count(), HistoryNotifier::pageSize);
        QAbstractItemModel* model = history->model();
        QVERIFY(model->canFetchMore({}));
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        // Called as a view does it when it nears the end of its rows. It only starts the read, so
        // the new rows have to be waited for.
        model->fetchMore({});
        QVERIFY(!model->canFetchMore({})); // one page in flight at a time
        QTRY_COMPARE(history->count(), 100);
        QCOMPARE(inserted.size(), 1);
        // The third page has only the 20 entries that are left, and after it the model offers no
        // more.
        awaitTask(history->loadMoreAsync());
        QCOMPARE(history->count(), 120);
        QVERIFY(!model->canFetchMore({}));
        // Made one after the other, the last made is the newest.
        QCOMPARE(history->get(119).value(QStringLiteral("url")), QVariant("https://0.test/"));

        awaitTask(services.scraperRepository()->saveHistory(
            ScrapeHistory(QStringLiteral("https://new.test/"), schema, std::nullopt, "null")));
        awaitTask(history->refreshAsync());
        // 121 entries are stored now, but the refresh reads as many as were held before. The new
        // one takes the top row and the oldest drops out, so there is again something to fetch.
        QCOMPARE(history->count(), 120);
        QCOMPARE(history->get(0).value(QStringLiteral("url")), QVariant("https://new.test/"));
        QVERIFY(model->canFetchMore({}));
    }

    void historySearchNarrowsTheListWithoutLoading() {
        AppServices seed;
        QList<ScrapeHistory> entries;
        // Half of the 80 entries are odd, which gives the 40 matches below. Entry 7 alone has
        // instructions, so one search tests the URL and another the instructions.
        for (int i = 0; i < 80; ++i)
            entries << ScrapeHistory(
                QStringLiteral("https://%1.test/").arg(i % 2 ? "odd" : "even"), schema,
                i == 7 ? std::optional(QStringLiteral("Seventh")) : std::nullopt, "null");
        awaitTask(seed.scraperRepository()->saveHistoryEntries(entries));

        AppServices services;
        AppState state(services);
        HistoryNotifier* history = state.history();
        awaitTask(history->settled());
        const auto seen = watch(history);
        // Written in capitals while the URLs are in lower case, so the match has to ignore case.
        history->setSearchText(QStringLiteral("ODD"));
        awaitTask(history->searched());
        QCOMPARE(history->count(), 40);
        // Replaced at once by a longer text, as in typing. The result has to belong to the last
        // text set, whatever becomes of the search for the first.
        history->setSearchText(QStringLiteral("sev"));
        history->setSearchText(QStringLiteral("seventh"));
        awaitTask(history->searched());
        QCOMPARE(history->count(), 1);
        QCOMPARE(history->get(0).value(QStringLiteral("customInstructions")), QVariant("Seventh"));
        // An empty text lifts the filter, and the list goes back to its first page.
        history->setSearchText(QString());
        awaitTask(history->searched());
        QCOMPARE(history->count(), HistoryNotifier::pageSize);
        QVERIFY(seen->isEmpty()); // no spinner while the user types
    }

    void savedSchemasArePatchedAfterTheStoreCall() {
        AppServices services;
        AppState state(services);
        SavedSchemasNotifier* schemas = state.savedSchemas();
        awaitTask(schemas->saveSchemaAsync(QStringLiteral("First"), schema));
        awaitTask(schemas->saveSchemaAsync(QStringLiteral("Second"), schema));
        // The newest schema comes first, so First is now the last one held.
        QCOMPARE(schemas->get(0).value(QStringLiteral("name")), QVariant("Second"));

        // Edited through QML's ordered pairs, which keep their order.
        const QString firstId = schemas->held().last().id();
        const QVariantList fields{QVariant(QVariantList{"zeta", "number"}),
                                  QVariant(QVariantList{"alpha", "string"})};
        // The spies are set up just before the edit, so the two saves above do not count.
        QSignalSpy changed(schemas->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy done(schemas, &AsyncNotifier::statusChanged);
        schemas->updateSchema(firstId, QStringLiteral("Renamed"), fields);
        // updateSchema() returns nothing to await, so the status signal marks its end. wait() only
        // notices signals still to come, hence the look at those already received.
        QVERIFY(done.size() > 0 || done.wait());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(schemas->held().last().name(), QStringLiteral("Renamed"));
        // The names stay in the order given; sorted by name, alpha would come first.
        QCOMPARE(schemas->get(1).value(QStringLiteral("fieldNames")),
                 QVariant(QStringList{"zeta", "alpha"}));
        // The list in memory was patched and not read again, so it is compared with the store to
        // show that the two agree.
        QCOMPARE(awaitTask(services.manageSchemasUseCase().getSchemas()), schemas->held());

        awaitTask(schemas->deleteSchemaAsync(firstId));
        QCOMPARE(schemas->count(), 1);
    }

    void templatesReloadAfterASave() {
        AppServices services;
        AppState state(services);
        TemplatesNotifier* templates = state.templates();
        awaitTask(templates->settled());
        // These three are the predefined templates, there before anything is saved.
        QCOMPARE(templates->count(), 3);
        const auto seen = watch(templates);
        QSignalSpy inserted(templates->model(), &QAbstractItemModel::rowsInserted);

        awaitTask(templates->saveTemplateAsync(
            ScrapeTemplate(QStringLiteral("Mine"), schema, QStringLiteral("Be brief."))));
        // Unlike the saved schemas, a saved template leads to a full reload, so Loading shows up
        // before Data.
        QCOMPARE(*seen, (QList<Status>{Status::Loading, Status::Data}));
        QCOMPARE(templates->count(), 4);
        // Although the list is read again, the model gains just the one row; the three predefined
        // ones stay in place and ahead of it.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(templates->get(3).value(QStringLiteral("name")), QVariant("Mine"));
        QCOMPARE(templates->get(0).value(QStringLiteral("isPredefined")), QVariant(true));
    }

    void changesDuringTheFirstReadAreKept() {
        AppServices seed;
        for (const char* url : {"https://a.test/", "https://b.test/", "https://c.test/"})
            awaitTask(seed.scraperRepository()->saveHistory(
                ScrapeHistory(QString::fromLatin1(url), schema, std::nullopt, "null")));
        // The entries are listed as c, b, a, so this is the id of b.
        const QString doomed = awaitTask(seed.getHistoryUseCase().call()).at(1).id();

        AppServices services;
        AppState state(services);
        HistoryNotifier* history = state.history();
        // Requested without waiting for the first read. That read may already have picked up the
        // entry, and its result must not bring it back.
        awaitTask(history->deleteItemAsync(doomed));
        awaitTask(history->settled());
        QCOMPARE(history->count(), 2);
        QVERIFY(!idsOf(*history).contains(doomed));

        // A clearing overtakes a read still in flight.
        awaitTask(services.scraperRepository()->saveHistory(
            ScrapeHistory(QStringLiteral("https://d.test/"), schema, std::nullopt, "null")));
        // The task is kept and not awaited, so the clearing starts while the refresh is under way.
        // It is awaited afterwards, so that its late result has arrived before the rows are
        // counted.
        auto refreshing = history->refreshAsync();
        awaitTask(history->clearAsync());
        awaitTask(std::move(refreshing));
        QCOMPARE(history->count(), 0);
    }

    void unreadableEntriesAreSkippedAndSaidOnce_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("readable");
        QTest::newRow("history") << QStringLiteral("scrape_history") << 1;
        QTest::newRow("saved schemas") << QStringLiteral("saved_schemas") << 1;
        QTest::newRow("templates") << QStringLiteral("scrape_templates") << 4; // 3 predefined
    }

    void unreadableEntriesAreSkippedAndSaidOnce() {
        QFETCH(QString, key);
        QFETCH(int, readable);
        {
            // All three lists get a good entry for every row, so a count above zero shows that the
            // bad one was skipped without losing the rest.
            AppServices seed;
            awaitTask(seed.scraperRepository()->saveHistory(
                ScrapeHistory(QStringLiteral("https://a.test/"), schema, std::nullopt, "null")));
            awaitTask(seed.manageSchemasUseCase().saveSchema(
                SavedSchema(QStringLiteral("Mine"), schema)));
            awaitTask(seed.manageTemplatesUseCase().saveTemplate(
                ScrapeTemplate(QStringLiteral("Mine"), schema, QString())));
        }
        // Written straight to the table, past the models that would not produce it. It is valid
        // JSON but has nothing besides an id.
        ListDatabase().prepend(key, {QStringLiteral(R"({"id":"broken"})")});

        AppServices services;
        AppState state(services);
        ListNotifier* notifier = notifierFor(state, key);
        // Attached before the load is awaited, so an early message is not missed.
        QSignalSpy messages(notifier, &ListNotifier::message);
        awaitTask(notifier->settled());
        QCOMPARE(notifier->count(), readable);
        // The message may come before or after the load has settled, so there is only a wait if
        // none has arrived.
        if (messages.isEmpty())
            QVERIFY(messages.wait(2000));
        // Gives a second message that is already queued the chance to arrive, since the count
        // below is meant to catch it.
        QCoreApplication::processEvents();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("1 stored entry could not be read"));
    }
};

QTEST_GUILESS_MAIN(TestStateGraph)
#include "test_state_graph.moc"
