#include "await_task.h"
#include "captured_log.h"
#include "data/models/scrape_history_model.h"
#include "data/repositories/preferences_store.h"
#include "data/repositories/schema_repository_impl.h"
#include "data/repositories/scraper_repository_impl.h"
#include "data/repositories/template_repository_impl.h"
#include "temporary_config_home.h"
#include <tessivo/exceptions.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>

using namespace veltrane;
using tessivo::FieldSchema;
using tessivo::Timestamp;
using testsupport::awaitTask;
using namespace std::chrono_literals;

namespace {

const QString historyKey = QStringLiteral("scrape_history");
const QString schemasKey = QStringLiteral("saved_schemas");
const QString templatesKey = QStringLiteral("scrape_templates");

Timestamp at(const char* text) {
    return *tessivo::parseIsoString(QString::fromLatin1(text));
}

ScrapeHistory entry(const char* id, const char* timestamp) {
    return ScrapeHistory(QStringLiteral("https://a.test/") + QLatin1String(id),
                         {{QStringLiteral("title"), QStringLiteral("string")}}, QString(),
                         QStringLiteral(R"({"title":"A"})"), QString::fromLatin1(id),
                         at(timestamp));
}

QStringList ids(const auto& records) {
    QStringList result;
    for (const auto& record : records)
        result << record.id();
    return result;
}

QStringList storedTexts(const QString& key) {
    return PreferencesStore().readList(key).value_or(QStringList{QStringLiteral("<absent>")});
}

} // namespace

class TestStores : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    PreferencesStore _preferences;

    // Makes the next open read the file from disk instead of Qt's in-process copy.
    void forgetCachedFile() {
        QFile file(_home.iniPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }

    // A file where the config folder should be lets reads find nothing and makes every write
    // fail; a folder where the file should be makes reads fail too. Both hold for root.
    void blockPreferencesFile(const QString& blocker) {
        _home.reset();
        const QString folder = QFileInfo(_home.iniPath()).path();
        if (blocker == u"file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(_home.iniPath()));
        }
    }

private slots:
    void init() { _home.reset(); }

    void listsRoundTripThroughTheFile_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("empty list") << QStringList{};
        QTest::newRow("one item") << QStringList{QStringLiteral(R"({"a":"b"})")};
        QTest::newRow("one empty text") << QStringList{QString()};
        QTest::newRow("awkward texts") << QStringList{
            QStringLiteral("{\"q\":\"a, b; c = d # e\",\"s\":\"\\\\ \\\" \\n\"}"),
            QStringLiteral("  leading and trailing spaces  "),
            QStringLiteral("@Variant(not a variant)"),
            QStringLiteral("ünïcødé ✓ 😀 \t tab"),
            QStringLiteral("line\nbreak\r\n"),
        };
    }

    void listsRoundTripThroughTheFile() {
        QFETCH(QStringList, texts);
        _preferences.writeList(historyKey, texts);
        forgetCachedFile();
        QCOMPARE(_preferences.readList(historyKey), std::optional(texts));
        QCOMPARE(_preferences.filePath(), _home.iniPath());
    }

    void storeFailuresRaise_data() {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("failure");
        QTest::newRow("write fails") << QStringLiteral("file") << QStringLiteral("Could not write");
        QTest::newRow("read fails") << QStringLiteral("folder") << QStringLiteral("Could not read");
    }

    void storeFailuresRaise() {
        QFETCH(QString, blocker);
        QFETCH(QString, failure);
        blockPreferencesFile(blocker);
        ScraperRepositoryImpl history;
        SchemaRepositoryImpl schemas;
        TemplateRepositoryImpl templates;
        QVERIFY_THROWS_EXCEPTION(tessivo::PlainException,
                                 awaitTask(history.saveHistory(entry("a", "2025-01-01T00:00:00"))));
        QVERIFY_THROWS_EXCEPTION(
            tessivo::PlainException,
            awaitTask(schemas.saveSchema(SavedSchema(QStringLiteral("s"), {}))));
        QVERIFY_THROWS_EXCEPTION(
            tessivo::PlainException,
            awaitTask(templates.saveTemplate(ScrapeTemplate(QStringLiteral("t"), {}, QString()))));
        try {
            _preferences.writeList(historyKey, {});
            QFAIL("the write reported success");
        } catch (const tessivo::PlainException& error) {
            QVERIFY2(error.message().startsWith(failure), qPrintable(error.message()));
            QVERIFY2(error.message().contains(_home.iniPath()), qPrintable(error.message()));
        }

        // Once the file can be written again, so can the stores.
        _home.reset();
        awaitTask(history.saveHistory(entry("a", "2025-01-01T00:00:00")));
        QCOMPARE(ids(awaitTask(history.getHistory())), QStringList{QStringLiteral("a")});
    }

    void historyListsNewestFirst() {
        ScraperRepositoryImpl history;
        QVERIFY(awaitTask(history.getHistory()).isEmpty());

        // Stored out of order by hand: the listing sorts by timestamp.
        QStringList texts;
        for (const auto& record :
             {entry("old", "2024-01-01T00:00:00.000"), entry("new", "2025-01-01T00:00:00.000"),
              entry("mid", "2024-06-01T00:00:00.000001")})
            texts << tessivo::compactJson(ScrapeHistoryModel::fromEntity(record).toJson());
        _preferences.writeList(historyKey, texts);
        QCOMPARE(
            ids(awaitTask(history.getHistory())),
            (QStringList{QStringLiteral("new"), QStringLiteral("mid"), QStringLiteral("old")}));
    }

    void savedHistoryGoesToTheFrontAsCompactJson() {
        ScraperRepositoryImpl history;
        awaitTask(history.saveHistory(entry("b", "2025-01-02T00:00:00")));
        awaitTask(history.saveHistory(entry("a", "2025-01-03T00:00:00")));
        // Older than the others, yet saved at the front.
        const ScrapeHistory older = entry("c", "2025-01-01T00:00:00");
        awaitTask(history.saveHistory(older));

        const QStringList stored = storedTexts(historyKey);
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.first(),
                 tessivo::compactJson(ScrapeHistoryModel::fromEntity(older).toJson()));
        QVERIFY(stored.first().startsWith(QStringLiteral(R"({"id":"c","url":)")));
        QCOMPARE(ids(awaitTask(history.getHistory())),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }

    void changesStartedTogetherAreAllKept() {
        ScraperRepositoryImpl history;
        auto first = history.saveHistory(entry("a", "2025-01-01T00:00:00"));
        auto second = history.saveHistory(entry("b", "2025-01-02T00:00:00"));
        awaitTask(std::move(second));
        awaitTask(std::move(first));
        QCOMPARE(awaitTask(history.getHistory()).size(), 2);
    }

    void twoProcessesWritingKeepEveryEntry() {
        QStringList texts;
        for (int i = 0; i < 50; ++i)
            texts << tessivo::compactJson(
                ScrapeHistoryModel::fromEntity(entry("old", "2025-01-01T00:00:00")).toJson());
        _preferences.writeList(historyKey, texts);

        QList<std::shared_ptr<QProcess>> writers;
        for (const char* prefix : {"first", "second"}) {
            writers << std::make_shared<QProcess>();
            writers.last()->start(QStringLiteral(HISTORY_WRITER),
                                  {QString::fromLatin1(prefix), QStringLiteral("40")});
        }
        for (const auto& writer : writers) {
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitCode(), 0);
        }
        QCOMPARE(storedTexts(historyKey).size(), 130);
    }

    void lockHeldTooLongFailsClearly() {
        _preferences.writeList(historyKey, {});
        QLockFile other(_home.iniPath() + QStringLiteral(".changes.lock"));
        QVERIFY(other.tryLock());
        try {
            PreferencesStore(50ms).changeList(historyKey,
                                              [](const QStringList& stored) { return stored; });
            QFAIL("the change did not wait for the lock");
        } catch (const tessivo::PlainException& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Timed out after 0.05 s waiting for another process to "
                                    "finish changing the preferences file ") +
                         _home.iniPath());
        }
    }

    void deleteAndClearHistory() {
        ScraperRepositoryImpl history;
        awaitTask(history.saveHistory(entry("a", "2025-01-01T00:00:00")));
        awaitTask(history.saveHistory(entry("b", "2025-01-02T00:00:00")));

        awaitTask(history.deleteHistoryItem(QStringLiteral("nothing-like-it")));
        QCOMPARE(ids(awaitTask(history.getHistory())),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

        awaitTask(history.deleteHistoryItem(QStringLiteral("b")));
        QCOMPARE(ids(awaitTask(history.getHistory())), QStringList{QStringLiteral("a")});

        awaitTask(history.clearHistory());
        QCOMPARE(_preferences.readList(historyKey), std::nullopt);
        QVERIFY(awaitTask(history.getHistory()).isEmpty());

        awaitTask(history.saveHistory(entry("c", "2020-01-01T00:00:00")));
        QCOMPARE(ids(awaitTask(history.getHistory())), QStringList{QStringLiteral("c")});
    }

    void unreadableEntriesAreSkippedAndKept_data() {
        QTest::addColumn<QString>("bad");
        QTest::newRow("not JSON") << QStringLiteral("{\"id\":");
        QTest::newRow("not an object") << QStringLiteral("[1,2]");
        QTest::newRow("no url") << QStringLiteral(
            R"({"schema":{},"resultData":"null","timestamp":"2025-01-01T00:00:00.000"})");
        QTest::newRow("time that does not parse") << QStringLiteral(
            R"({"id":"x","url":"u","schema":{},"resultData":"null","timestamp":"soon"})");
    }

    void unreadableEntriesAreSkippedAndKept() {
        QFETCH(QString, bad);
        ScraperRepositoryImpl history;
        awaitTask(history.saveHistory(entry("a", "2025-01-01T00:00:00")));
        awaitTask(history.saveHistory(entry("b", "2025-01-02T00:00:00")));
        _preferences.writeList(historyKey,
                               {storedTexts(historyKey)[0], bad, storedTexts(historyKey)[1]});

        testsupport::CapturedLog log;
        const auto listed = awaitTask(history.listHistory());
        QCOMPARE(ids(listed.records), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(listed.skipped, 1);
        QCOMPARE(skippedEntriesMessage(listed.skipped),
                 QStringLiteral("1 stored entry could not be read"));
        QVERIFY2(log.out().contains(QStringLiteral("[WARN]")) &&
                     log.out().contains(QStringLiteral("position 2 of 3 under \"scrape_history\"")),
                 qPrintable(log.out()));

        // Saving and deleting go on around it, and leave it where it was.
        awaitTask(history.saveHistory(entry("c", "2025-01-03T00:00:00")));
        awaitTask(history.deleteHistoryItem(QStringLiteral("b")));
        QCOMPARE(storedTexts(historyKey).size(), 3);
        QCOMPARE(storedTexts(historyKey)[1], bad);
        QCOMPARE(ids(awaitTask(history.getHistory())),
                 (QStringList{QStringLiteral("c"), QStringLiteral("a")}));

        awaitTask(history.clearHistory());
        QVERIFY(awaitTask(history.getHistory()).isEmpty());
    }

    void unreadableSchemasAndTemplatesHideNothing() {
        const QString bad = QStringLiteral(R"({"id":"broken","name":"Broken"})");
        const SavedSchema schema(QStringLiteral("S"), {}, QStringLiteral("s1"),
                                 at("2025-01-01T00:00:00"));
        const ScrapeTemplate mine(QStringLiteral("T"), {}, QString(), QStringLiteral("u1"),
                                  at("2025-01-01T00:00:00"));
        _preferences.writeList(schemasKey, {bad});
        _preferences.writeList(templatesKey, {bad});
        SchemaRepositoryImpl schemas;
        TemplateRepositoryImpl templates;
        awaitTask(schemas.saveSchema(schema));
        awaitTask(templates.saveTemplate(mine));

        const auto listedSchemas = awaitTask(schemas.listSchemas());
        QCOMPARE(ids(listedSchemas.records), QStringList{QStringLiteral("s1")});
        QCOMPARE(listedSchemas.skipped, 1);
        const auto listedTemplates = awaitTask(templates.listTemplates());
        QCOMPARE(listedTemplates.records.size(), 4); // the three predefined and the user's
        QCOMPARE(listedTemplates.skipped, 1);

        awaitTask(schemas.updateSchema(schema.copyWith(QStringLiteral("S2"), {})));
        awaitTask(templates.updateTemplate(mine.copyWith(QStringLiteral("T2"), {}, QString())));
        QCOMPARE(awaitTask(schemas.getSchemas()).first().name(), QStringLiteral("S2"));
        QCOMPARE(awaitTask(templates.getTemplates()).last().name(), QStringLiteral("T2"));
        awaitTask(schemas.deleteSchema(QStringLiteral("s1")));
        awaitTask(templates.deleteTemplate(QStringLiteral("u1")));
        QCOMPARE(storedTexts(schemasKey), QStringList{bad});
        QCOMPARE(storedTexts(templatesKey), QStringList{bad});
    }

    void schemasListSaveUpdateDelete() {
        SchemaRepositoryImpl schemas;
        QVERIFY(awaitTask(schemas.getSchemas()).isEmpty());

        const FieldSchema fields{{QStringLiteral("price"), QStringLiteral("number")}};
        const SavedSchema oldest(QStringLiteral("Same"), fields, QStringLiteral("s1"),
                                 at("2025-01-01T00:00:00"));
        const SavedSchema middle(QStringLiteral("Same"), fields, QStringLiteral("s2"),
                                 at("2025-01-02T00:00:00"));
        const SavedSchema newest(QStringLiteral("Other"), fields, QStringLiteral("s3"),
                                 at("2025-01-03T00:00:00"));
        for (const auto& schema : {oldest, newest, middle})
            awaitTask(schemas.saveSchema(schema));
        // Names are not unique; the listing follows createdAt, not the order of saving.
        QCOMPARE(ids(awaitTask(schemas.getSchemas())),
                 (QStringList{QStringLiteral("s3"), QStringLiteral("s2"), QStringLiteral("s1")}));

        const SavedSchema edited = middle.copyWith(
            QStringLiteral("Edited"), {{QStringLiteral("x"), QStringLiteral("array")}});
        awaitTask(schemas.updateSchema(edited));
        const auto listed = awaitTask(schemas.getSchemas());
        QCOMPARE(ids(listed),
                 (QStringList{QStringLiteral("s3"), QStringLiteral("s2"), QStringLiteral("s1")}));
        QCOMPARE(listed[1], edited);

        const QStringList before = storedTexts(schemasKey);
        awaitTask(schemas.updateSchema(SavedSchema(QStringLiteral("Ghost"), fields)));
        QCOMPARE(storedTexts(schemasKey), before);

        awaitTask(schemas.deleteSchema(QStringLiteral("s2")));
        QCOMPARE(ids(awaitTask(schemas.getSchemas())),
                 (QStringList{QStringLiteral("s3"), QStringLiteral("s1")}));
    }

    void predefinedTemplatesAreExactlyTheBuiltInThree() {
        const QStringList expected{
            QStringLiteral(
                R"({"id":"tmpl_events","name":"Events","schema":{"title":"string",)"
                R"("description":"string","date":"string","time":"string","venue":"string",)"
                R"("ticketPrice":"string","registrationLink":"string","organizer":"string"},)"
                R"("customInstructions":"Extract event details with focus on:\n- Event title and)"
                R"( description\n- Date, time, and venue information\n- Ticket prices and )"
                R"(registration links\n- Organizer or speaker information\n","isPredefined":true})"),
            QStringLiteral(
                R"({"id":"tmpl_jobs","name":"Job Listings","schema":{"title":"string",)"
                R"("company":"string","location":"string","salaryRange":"string",)"
                R"("benefits":"array","requiredSkills":"array","deadline":"string",)"
                R"("applicationProcess":"string"},"customInstructions":"Focus on job posting )"
                R"(information:\n- Job title and company name\n- Salary range and benefits\n)"
                R"(- Required skills and experience\n- Application deadline and process\n",)"
                R"("isPredefined":true})"),
            QStringLiteral(
                R"({"id":"tmpl_news","name":"News Articles","schema":{"headline":"string",)"
                R"("summary":"string","author":"string","date":"string","content":"string",)"
                R"("tags":"array","category":"string"},"customInstructions":"Extract news )"
                R"(article content:\n- Headline and article summary\n- Publication date and )"
                R"(author\n- Main content without ads or navigation\n- Related tags or )"
                R"(categories\n","isPredefined":true})"),
        };
        const auto before = tessivo::currentTime();
        const auto predefined = TemplateRepositoryImpl::getPredefinedTemplates();
        QCOMPARE(predefined.size(), 3);
        for (int i = 0; i < 3; ++i) {
            tessivo::Json json = predefined[i].toJson();
            json.erase("createdAt");
            QCOMPARE(tessivo::compactJson(json), expected[i]);
            QVERIFY(predefined[i].createdAt() >= before);
        }
    }

    void templatesListPredefinedFirstAndProtectThem() {
        TemplateRepositoryImpl templates;
        const QStringList predefinedIds{QStringLiteral("tmpl_events"), QStringLiteral("tmpl_jobs"),
                                        QStringLiteral("tmpl_news")};
        auto listed = awaitTask(templates.getTemplates());
        QCOMPARE(listed.size(), 3);
        const QStringList listedIds = ids(listed);
        QCOMPARE(QSet<QString>(listedIds.begin(), listedIds.end()),
                 QSet<QString>(predefinedIds.begin(), predefinedIds.end()));

        const ScrapeTemplate mine(QStringLiteral("Mine"),
                                  {{QStringLiteral("a"), QStringLiteral("string")}}, QString(),
                                  std::nullopt, at("2025-01-01T00:00:00"));
        awaitTask(templates.saveTemplate(mine));
        listed = awaitTask(templates.getTemplates());
        QCOMPARE(listed.size(), 4);
        QCOMPARE(storedTexts(templatesKey).size(), 1);
        // Made at listing time, the predefined ones are the newest, latest-made first.
        for (int i = 0; i < 3; ++i)
            QVERIFY(listed[i].isPredefined());
        for (int i = 0; i + 1 < listed.size(); ++i)
            QVERIFY(listed[i].createdAt() >= listed[i + 1].createdAt());
        if (listed[0].createdAt() > listed[1].createdAt() &&
            listed[1].createdAt() > listed[2].createdAt())
            QCOMPARE(ids(listed.mid(0, 3)),
                     (QStringList{QStringLiteral("tmpl_news"), QStringLiteral("tmpl_jobs"),
                                  QStringLiteral("tmpl_events")}));
        QCOMPARE(listed[3], mine);

        const QStringList stored = storedTexts(templatesKey);
        awaitTask(templates.deleteTemplate(QStringLiteral("tmpl_news")));
        const auto news = std::find_if(listed.begin(), listed.end(),
                                       [](const auto& t) { return t.id() == u"tmpl_news"; });
        awaitTask(templates.updateTemplate(
            news->copyWith(QStringLiteral("Changed"), {}, QStringLiteral("Changed"))));
        QCOMPARE(storedTexts(templatesKey), stored);
        listed = awaitTask(templates.getTemplates());
        QCOMPARE(listed.size(), 4);
        QVERIFY(std::any_of(listed.begin(), listed.end(), [](const auto& t) {
            return t.id() == u"tmpl_news" && t.name() == u"News Articles";
        }));
    }

    void userTemplatesUpdateInPlaceAndDelete() {
        TemplateRepositoryImpl templates;
        const ScrapeTemplate first(QStringLiteral("First"), {}, QStringLiteral("one"),
                                   QStringLiteral("u1"), at("2025-01-01T00:00:00"));
        const ScrapeTemplate second(QStringLiteral("Second"), {}, QStringLiteral("two"),
                                    QStringLiteral("u2"), at("2025-01-02T00:00:00"));
        awaitTask(templates.saveTemplate(first));
        awaitTask(templates.saveTemplate(second));

        const auto edited = first.copyWith(QStringLiteral("First, edited"), {}, QString());
        awaitTask(templates.updateTemplate(edited));
        auto listed = awaitTask(templates.getTemplates()).mid(3);
        QCOMPARE(ids(listed), (QStringList{QStringLiteral("u2"), QStringLiteral("u1")}));
        QCOMPARE(listed[1], edited);

        const QStringList before = storedTexts(templatesKey);
        awaitTask(templates.updateTemplate(ScrapeTemplate(QStringLiteral("Ghost"), {}, QString())));
        QCOMPARE(storedTexts(templatesKey), before);

        awaitTask(templates.deleteTemplate(QStringLiteral("u2")));
        QCOMPARE(ids(awaitTask(templates.getTemplates()).mid(3)),
                 QStringList{QStringLiteral("u1")});
    }
};

QTEST_GUILESS_MAIN(TestStores)
#include "test_stores.moc"
