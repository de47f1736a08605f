/*
 * Tests the stores behind scrape history, saved schemas and templates against a real preferences
 * file and a real SQLite database in a temporary config home, which init() resets between tests.
 * Work goes in through the repositories, whose tasks are run to completion by awaitTask, and is
 * checked both through their listings and through the raw texts the database holds. Lists planted
 * in the preferences file are moved into the database when a repository is first used. Failure
 * tests block paths, change modes or hold a lock; crash tests kill a helper process midway.
 */
#include "await_task.h"
#include "captured_log.h"
#include "data/models/scrape_history_model.h"
#include "data/repositories/list_database.h"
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
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>

using namespace veltrane;
using tessivo::FieldSchema;
using tessivo::Timestamp;
using testsupport::awaitTask;
using namespace std::chrono_literals;

namespace {

// These keys name a list in the preferences file and, after the move, the same list in the
// database, so one constant serves PreferencesStore and ListDatabase alike. The history key also
// appears word for word in the warning checked below.
const QString historyKey = QStringLiteral("scrape_history");
const QString schemasKey = QStringLiteral("saved_schemas");
const QString templatesKey = QStringLiteral("scrape_templates");

// The parse result is dereferenced without a check, so pass only text that parses as an ISO time.
Timestamp at(const char* text) {
    return *tessivo::parseIsoString(QString::fromLatin1(text));
}

ScrapeHistory entry(const char* id, const char* timestamp) {
    return ScrapeHistory(QStringLiteral("https://a.test/") + QLatin1String(id),
                         {{QStringLiteral("title"), QStringLiteral("string")}}, QString(),
                         QStringLiteral(R"({"title":"A"})"), QString::fromLatin1(id),
                         at(timestamp));
}

// Keeps the order of the records, so comparing the result checks the sorting of a listing as well
// as its members.
QStringList ids(const auto& records) {
    QStringList result;
    for (const auto& record : records)
        result << record.id();
    return result;
}

// Goes through the same model and compact form as a saved entry, so the text can be planted in a
// store by hand and compared with what is stored.
QString textOf(const ScrapeHistory& record) {
    return tessivo::compactJson(ScrapeHistoryModel::fromEntity(record).toJson());
}

// A list that does not exist comes back as one marker text, so that a comparison tells it from a
// list that exists but is empty.
QStringList storedTexts(const QString& key) {
    return ListDatabase().readTexts(key).value_or(QStringList{QStringLiteral("<absent>")});
}

// SQLite answers a sound database with the single row "ok" and a damaged one with rows describing
// the damage. Reading the first row is enough, and no row at all gives an empty text, which fails
// the comparison too.
QString integrityCheck() {
    QSqlQuery query =
        sql::run(ListDatabase().connection(), QStringLiteral("PRAGMA integrity_check"));
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

// Qt Test runs the private slots as tests and feeds each from the slot of the same name ending in
// _data, if there is one. QVERIFY and QCOMPARE return from the function they stand in, so a
// failure inside a helper is recorded but does not stop the test that called it.
class TestStores : public QObject {
    Q_OBJECT

    TemporaryConfigHome _home;
    // Declared after _home, and so constructed after it: the temporary config home is in place
    // before this store exists.
    PreferencesStore _preferences;

    // Makes the next open read the file from disk instead of Qt's in-process copy.
    void forgetCachedFile() {
        QFile file(_home.iniPath());
        // ReadWrite leaves the content as it is, and setFileTime needs an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // An hour back is far enough to differ from the time noted at the last write, however
        // coarse the file system's clock.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }

    // A file where the config folder should be lets reads find nothing and makes every write
    // fail; a folder where the file should be makes reads fail too. Both hold for root.
    void blockPreferencesFile(const QString& blocker) {
        // The reset clears the way for the blocker. It would also undo a blocked database, so call
        // this before blockDatabase, which does not reset.
        _home.reset();
        const QString folder = QFileInfo(_home.iniPath()).path();
        if (blocker == u"file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // mkpath makes a folder that bears the preferences file's own name, along with the
            // folders above it.
            QVERIFY(QDir().mkpath(_home.iniPath()));
        }
    }

    // The same for the database: a file where its folder should be, or a folder where the
    // database should be. Neither can be opened, also by root.
    void blockDatabase(const QString& blocker) {
        const QString folder = QFileInfo(_home.databasePath()).path();
        // The parent of the folder has to exist before a file can be created in the folder's
        // place; the folder itself must not.
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        if (blocker == u"file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(_home.databasePath()));
        }
    }

    // The copies of the preferences file kept before a move that could not read everything.
    QStringList keptCopies() const {
        // The copies lie beside the preferences file and carry its name plus a suffix that differs
        // per copy, hence the wildcard.
        const QFileInfo ini(_home.iniPath());
        QStringList paths;
        for (const QFileInfo& file :
             QDir(ini.path()).entryInfoList({ini.fileName() + QStringLiteral(".unreadable-*")}))
            paths << file.filePath();
        return paths;
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees what
    // an earlier one stored.
    void init() { _home.reset(); }

    void listsRoundTripThroughTheFile_data() {
        QTest::addColumn<QStringList>("texts");
        // An empty list must come back as a list that is there and empty, not as an absent one;
        // the comparison with an engaged optional tells the two apart.
        QTest::newRow("empty list") << QStringList{};
        // A list of one is an edge of the INI form, where it has no separator to mark it as a
        // list.
        QTest::newRow("one item") << QStringList{QStringLiteral(R"({"a":"b"})")};
        QTest::newRow("one empty text") << QStringList{QString()};
        // These hold what an INI file gives a meaning to: commas, semicolons, equals signs,
        // quotes, backslashes, spaces at the ends, line breaks, and a leading @, with which Qt
        // marks typed values.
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
        // Without this the read could be answered from memory and would prove nothing about what
        // was written to the file.
        forgetCachedFile();
        QCOMPARE(_preferences.readList(historyKey), std::optional(texts));
        QCOMPARE(_preferences.filePath(), _home.iniPath());
    }

    void storeFailuresRaise_data() {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("failure");
        // With a file in place of the folder, reading finds nothing and the write is what fails.
        // With a folder in place of the file, the read inside writeList fails first, so a write
        // call reports "Could not read".
        QTest::newRow("write fails") << QStringLiteral("file") << QStringLiteral("Could not write");
        QTest::newRow("read fails") << QStringLiteral("folder") << QStringLiteral("Could not read");
    }

    void storeFailuresRaise() {
        QFETCH(QString, blocker);
        QFETCH(QString, failure);
        // Order matters: blockPreferencesFile resets the home, which would remove a database
        // blocker set earlier.
        blockPreferencesFile(blocker);
        blockDatabase(blocker);
        // Built while the paths are already blocked: constructing a repository must not throw, and
        // the failure has to come out of the awaited task.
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
        // Written as try and catch, not with the macro used above, because the message is checked
        // too. It must tell what failed and name the file, so that a user can find it.
        try {
            _preferences.writeList(historyKey, {});
            QFAIL("the write reported success");
        } catch (const tessivo::PlainException& error) {
            QVERIFY2(error.message().startsWith(failure), qPrintable(error.message()));
            QVERIFY2(error.message().contains(_home.iniPath()), qPrintable(error.message()));
        }
        // Listing must fail loudly as well: an empty list here would look to the user like a lost
        // history. Either blocker keeps the database from being opened, so the expected message is
        // the same for both rows.
        try {
            awaitTask(history.getHistory());
            QFAIL("the listing reported success");
        } catch (const tessivo::PlainException& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Could not open the database ")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(_home.databasePath()), qPrintable(error.message()));
        }

        // Once the file can be written again, so can the stores.
        _home.reset();
        // This is the repository that failed above, so a failed open must not stick to the object.
        awaitTask(history.saveHistory(entry("a", "2025-01-01T00:00:00")));
        QCOMPARE(ids(awaitTask(history.getHistory())), QStringList{QStringLiteral("a")});
    }

    // The planted order is old, new, mid. The expected new, mid, old is neither that order nor its
    // reverse, so it can come only from sorting by time. The middle entry has microseconds, the
    // others milliseconds, and both forms must sort together.
    void historyListsNewestFirst() {
        ScraperRepositoryImpl history;
        // On a fresh home there is no database yet, and a listing has to take that as an empty
        // history, not as an error.
        QVERIFY(awaitTask(history.getHistory()).isEmpty());

        // Stored out of order by hand: the listing sorts by timestamp.
        QStringList texts;
        for (const auto& record :
             {entry("old", "2024-01-01T00:00:00.000"), entry("new", "2025-01-01T00:00:00.000"),
              entry("mid", "2024-06-01T00:00:00.000001")})
            texts << textOf(record);
        // Goes past the repository, which would put one entry at a time at the front, and stores
        // the texts in the order given.
        ListDatabase().prepend(historyKey, texts);
        QCOMPARE(
            ids(awaitTask(history.getHistory())),
            (QStringList{QStringLiteral("new"), QStringLiteral("mid"), QStringLiteral("old")}));
    }

    // Stored order and listed order are two things: a save goes to the front of the stored list
    // whatever its time, while the listing sorts. Here the stored order ends as c, a, b and the
    // listing is a, b, c.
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
        // Pins the order of the keys within the stored text, which a comparison of parsed objects
        // would not notice.
        QVERIFY(stored.first().startsWith(QStringLiteral(R"({"id":"c","url":)")));
        QCOMPARE(ids(awaitTask(history.getHistory())),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }

    // The second save starts before the first is awaited, and they are awaited in reverse. If each
    // read the list and wrote it back on its own, one would overwrite the other and a single entry
    // would remain.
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
        // The fifty share one id on purpose or not, it makes no difference: the test counts stored
        // rows, and the list accepts repeated ids.
        for (int i = 0; i < 50; ++i)
            texts << textOf(entry("old", "2025-01-01T00:00:00"));
        ListDatabase().prepend(historyKey, texts);

        // QProcess cannot be copied, so the list holds shared pointers, which also end the
        // processes' lifetime with the test.
        QList<std::shared_ptr<QProcess>> writers;
        for (const char* prefix : {"first", "second"}) {
            writers << std::make_shared<QProcess>();
            // HISTORY_WRITER is a macro that holds the helper program's path. The arguments are
            // the command, a prefix that keeps the two writers' ids apart, and the number of
            // saves.
            writers.last()->start(
                QStringLiteral(HISTORY_WRITER),
                {QStringLiteral("save"), QString::fromLatin1(prefix), QStringLiteral("40")});
        }
        for (const auto& writer : writers) {
            // Two minutes is an upper bound for a slow machine, since the writers have to wait for
            // each other's transactions.
            QVERIFY(writer->waitForFinished(120000));
            QCOMPARE(writer->exitCode(), 0);
        }
        // 50 planted entries plus 2 writers times 40 saves make 130. A lower count means that one
        // process overwrote the other's change.
        QCOMPARE(storedTexts(historyKey).size(), 130);
        QCOMPARE(integrityCheck(), QStringLiteral("ok"));
    }

    // A writer killed anywhere, inside a transaction or between two, leaves a sound database
    // holding every entry whose save had returned.
    void killedWriterLosesNothingCommitted() {
        // Gathered over the twenty rounds and checked at the end, so that a later kill or the
        // recovery after it must not lose what an earlier round had saved.
        QSet<QString> committed;
        for (int round = 0; round < 20; ++round) {
            QProcess writer;
            // The count is far more than a round lets through, so that the writer is still busy
            // saving when it is killed. The round in the prefix keeps ids of different rounds
            // apart.
            writer.start(QStringLiteral(HISTORY_WRITER),
                         {QStringLiteral("save"), QStringLiteral("round%1").arg(round),
                          QStringLiteral("100000")});
            QVERIFY(writer.waitForStarted());
            // The upper bound is exclusive, so this is 1 to 24 saves.
            const int savesBeforeKill = int(QRandomGenerator::global()->bounded(1, 25));
            int seen = 0;
            // Ends when enough ids have been reported, or when nothing arrives for ten seconds or
            // the writer ends; the check after the loop turns those last cases into a failure.
            while (seen < savesBeforeKill && writer.waitForReadyRead(10000)) {
                // canReadLine holds back a line that has arrived in part, which would otherwise be
                // noted as an id that was never saved. The inner loop takes whatever lines are
                // there, so seen can go past the target.
                while (writer.canReadLine()) {
                    committed.insert(QString::fromUtf8(writer.readLine()).trimmed());
                    ++seen;
                }
            }
            QVERIFY(seen >= savesBeforeKill);
            // Up to 3 ms more, so that the kill falls at a different point of a save each time.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            // On Unix this is SIGKILL: the writer gets no chance to roll back or to close the
            // database.
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            // What it reported before it died, until the pipe is drained.
            for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
                // Splitting at the line ends leaves an empty piece after the last one, which is
                // not an id.
                if (!line.trimmed().isEmpty())
                    committed.insert(QString::fromUtf8(line).trimmed());
            }
        }
        QCOMPARE(integrityCheck(), QStringLiteral("ok"));
        const QStringList stored = ids(awaitTask(ScraperRepositoryImpl().getHistory()));
        const QSet<QString> storedIds(stored.begin(), stored.end());
        // A set drops repeats, so equal sizes mean that no id is stored twice.
        QCOMPARE(storedIds.size(), stored.size());
        // Checked in one direction: a stored id that was not reported is fine, because the writer
        // can die after the commit and before it prints the id.
        for (const QString& id : committed)
            QVERIFY2(storedIds.contains(id), qPrintable(id));
    }

    void databaseIsTheUsersAlone() {
        // The save makes the folder and the database, whose modes are then looked at.
        awaitTask(ScraperRepositoryImpl().saveHistory(entry("a", "2025-01-01T00:00:00")));
        // Owner bits and the group's and others' bits, leaving out Qt's "current user" ones.
        const auto modeOf = [](const QString& path) {
            // In Qt's flags each digit of this hexadecimal mask covers one class: 0x7000 the
            // owner, 0x0070 the group, 0x0007 the others. The digit left at 0 is the current
            // user's.
            return int(QFileInfo(path).permissions() & 0x7077);
        };
        // ReadOwner and WriteOwner together are 0x6000, which is mode 0600. A bit for the group or
        // others would make the numbers differ.
        QCOMPARE(modeOf(_home.databasePath()),
                 int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The folder needs the execute bit as well, without which its owner could not open files
        // in it.
        QCOMPARE(modeOf(QFileInfo(_home.databasePath()).path()),
                 int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // The user's own mode holds: looser than ours is tightened, stricter is kept and a write
    // then fails by name. A link to a file not yet there makes it the user's alone, whatever
    // the umask. (Each store below opens the file afresh, on a writer thread of its own.)
    void theUsersOwnPermissionsHold() {
        // stat follows links, so asking for the link or for its target gives the same mode. The
        // mask drops the file type bits, and -1, which is no mode, stands for a path that cannot
        // be looked up.
        const auto modeOf = [](const QString& path) {
            struct stat status {};
            return ::stat(QFile::encodeName(path).constData(), &status) == 0
                       ? int(status.st_mode & 07777)
                       : -1;
        };
        const auto save = [](const char* id) {
            awaitTask(ScraperRepositoryImpl().saveHistory(entry(id, "2025-01-01T00:00:00")));
        };
        const QString path = _home.databasePath();
        const QString folder = QFileInfo(path).path();
        const QString target = folder + QStringLiteral("/elsewhere.db");
        QVERIFY(QDir().mkpath(folder));
        // The database path is now a link whose target does not exist, so the first save has to
        // create the file through the link.
        QVERIFY(QFile::link(target, path));
        // With a umask of 0 nothing is taken off the mode a file is created with, so 0600 below
        // has to come from the store. The umask belongs to the process and therefore also holds on
        // the store's writer thread.
        const mode_t umaskBefore = ::umask(0);
        save("a");
        ::umask(umaskBefore);
        QCOMPARE(modeOf(target), 0600);

        // Stricter than the store's own mode. The save must fail and leave 0400 alone, not make
        // the file writable again.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0400) == 0);
        try {
            save("b");
            QFAIL("a read-only database was written");
        } catch (const tessivo::PlainException& error) {
            // The message names the path the store was given, which is the link, not the target.
            QCOMPARE(error.message(), QStringLiteral("The history database is read-only: ") + path);
        }
        QCOMPARE(modeOf(target), 0400);

        // The file is made writable again first, so that the folder is the one obstacle left.
        // SQLite creates its journal files beside the database and cannot do so in a folder of
        // mode 0500.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        try {
            save("c");
            QFAIL("a database in a read-only folder was written");
        } catch (const tessivo::PlainException& error) {
            // A different message from the one above: it names the folder, since that is where the
            // user has to change the mode.
            QCOMPARE(error.message(),
                     QStringLiteral("The history database is read-only: its folder %1 is "
                                    "read-only")
                         .arg(folder));
        }
        QCOMPARE(modeOf(folder), 0500);

        // The other direction: folder and file are now open to others, and the next save has to
        // bring them back to 0700 and 0600.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        save("d");
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(target), 0600);
        // The refused saves b and c left nothing behind. The entries share one timestamp, so d
        // comes before a because it was saved later and stands in front.
        QCOMPARE(ids(awaitTask(ScraperRepositoryImpl().getHistory())),
                 (QStringList{QStringLiteral("d"), QStringLiteral("a")}));
    }

    // Skipping what is done looks up each URL's latest entry through the URL index, never by
    // going through the history; a database made with the index of before gets the new one.
    void aUrlsLatestEntryIsOneIndexedLookUp() {
        QVERIFY(QDir().mkpath(QFileInfo(_home.databasePath()).path()));
        {
            // Builds the database by hand in its earlier shape, on a connection of its own name.
            // The block makes the handle go out of scope before removeDatabase, which warns when a
            // connection is still in use.
            QSqlDatabase old =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            old.setDatabaseName(_home.databasePath());
            QVERIFY(old.open());
            for (const char* statement :
                 {"CREATE TABLE entries (list TEXT NOT NULL, sequence INTEGER NOT NULL, "
                  "record_id TEXT, sort_time INTEGER, search_text TEXT, json TEXT NOT NULL, "
                  "UNIQUE (list, sequence))",
                  "CREATE INDEX entries_by_url ON entries (list, (CASE WHEN json_valid(json) "
                  "THEN json_extract(json, '$.url') END))"})
                QVERIFY(QSqlQuery(old).exec(QString::fromLatin1(statement)));
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        ScraperRepositoryImpl history;
        // A later entry of the URL of "a".
        const ScrapeHistory newer(QStringLiteral("https://a.test/a"),
                                  {{QStringLiteral("title"), QStringLiteral("string")}}, QString(),
                                  QStringLiteral(R"({"title":"A"})"), QStringLiteral("b"),
                                  at("2025-01-02T00:00:00"));
        // One call saves three entries, the newest first. Two of them have the URL that ends in a,
        // and c is newer than both but has another URL.
        awaitTask(history.saveHistoryEntries(
            {entry("c", "2025-01-03T00:00:00"), newer, entry("a", "2025-01-01T00:00:00")}));
        // Of the two entries with this URL, b is from January 2 and a from January 1, so b is the
        // answer; c must not win by its date.
        QCOMPARE(awaitTask(history.latestHistoryFor(newer.url()))->id(), QStringLiteral("b"));

        // Explains the very query text the store uses, so a change to that query is checked here
        // without anyone copying it over.
        QSqlQuery plan(ListDatabase().connection());
        QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") +
                             ListDatabase::latestHistoryQuery()));
        // Bound by position: the list's name first, then the URL.
        plan.addBindValue(historyKey);
        plan.addBindValue(newer.url());
        QVERIFY(plan.exec());
        QStringList steps;
        // The fourth column of the plan holds the description of the step.
        while (plan.next())
            steps << plan.value(3).toString();
        // One single step means a search in the index with no scan and no separate sort. The
        // wording is SQLite's own, so a new release of the library can change it and fail this
        // check although the query is still indexed.
        QCOMPARE(steps, QStringList{QStringLiteral(
                            "SEARCH entries USING INDEX entries_by_url_time (list=? AND <expr>=? "
                            "AND sort_time>?)")});
        // The pattern matches the earlier index and the new one. Exactly one row, the new name,
        // shows that the earlier index was dropped and not left to slow down each write.
        QSqlQuery indexes = sql::run(ListDatabase().connection(),
                                     QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                    "'index' AND name LIKE 'entries_by_url%'"));
        QVERIFY(indexes.next());
        QCOMPARE(indexes.value(0).toString(), QStringLiteral("entries_by_url_time"));
        QVERIFY(!indexes.next());
    }

    void busyDatabaseFailsClearly() {
        // The short timeout is given to the database and from there to the repository, so the test
        // fails fast instead of waiting for the default time.
        ScraperRepositoryImpl history(ListDatabase(50ms));
        // Saved before the lock is taken, so the database is already set up and the later failure
        // can come only from waiting to write.
        awaitTask(history.saveHistory(entry("a", "2025-01-01T00:00:00")));
        {
            // To SQLite a second connection is another writer, even in the same process, so this
            // one can stand for another program.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            other.setDatabaseName(_home.databasePath());
            QVERIFY(other.open());
            QSqlQuery hold(other);
            // BEGIN IMMEDIATE takes the write lock at once, while a plain BEGIN would wait for the
            // first statement that writes.
            QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
            try {
                awaitTask(history.saveHistory(entry("b", "2025-01-02T00:00:00")));
                QFAIL("the save did not wait for the other writer");
            } catch (const tessivo::PlainException& error) {
                // The 50 ms are shown in seconds, as 0.05 s.
                QCOMPARE(error.message(),
                         QStringLiteral("Timed out after 0.05 s waiting for another process to "
                                        "finish changing the database ") +
                             _home.databasePath());
            }
            // Readers go on meanwhile.
            QCOMPARE(ids(awaitTask(history.getHistory())), QStringList{QStringLiteral("a")});
            QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        // Comes after the block because the query and the handle declared there must be gone
        // before the connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        // The same repository and the same entry again: with the lock gone the save goes through,
        // and the count of 2 shows that the failed try stored nothing.
        awaitTask(history.saveHistory(entry("b", "2025-01-02T00:00:00")));
        QCOMPARE(awaitTask(history.getHistory()).size(), 2);
    }

    // A change that waits for another process's write waits on the store's thread: the
    // caller's event loop (the window's) goes on, and the change lands once the lock is free.
    void changesWaitingForTheDatabaseLeaveTheCallerRunning() {
        SchemaRepositoryImpl schemas;
        ScraperRepositoryImpl history;
        // Gives clearHistory something to remove, so that the empty history at the end proves the
        // clearing was carried out.
        awaitTask(history.saveHistory(entry("a", "2025-01-01T00:00:00")));
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            other.setDatabaseName(_home.databasePath());
            QVERIFY(other.open());
            QSqlQuery hold(other);
            QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
            // Neither task is awaited here. They belong to two repositories, so the test covers
            // two changes waiting for the one lock.
            auto saving = schemas.saveSchema(SavedSchema(QStringLiteral("s"), {}));
            auto clearing = history.clearHistory();
            int ticks = 0;
            QTimer ticker;
            connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
            ticker.start(10);
            // qWait runs the event loop for 300 ms, in which a 10 ms timer can fire about 30
            // times. Asking for 10 leaves room for a loaded machine, while a blocked caller would
            // get next to none.
            QTest::qWait(300);
            QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
            // Shows that the tasks really were waiting while the timer ran; had they finished
            // early, the ticks would prove nothing.
            QVERIFY(!saving.isReady() && !clearing.isReady());
            // The lock has to go before the tasks are awaited, as they cannot finish while it is
            // held.
            QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
            other.close();
            awaitTask(std::move(saving));
            awaitTask(std::move(clearing));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QCOMPARE(awaitTask(schemas.getSchemas()).size(), 1);
        QVERIFY(awaitTask(history.getHistory()).isEmpty());
    }

    void lockHeldTooLongFailsClearly() {
        // Creates the file and its folder, without which the lock file beside it could not be
        // made.
        _preferences.writeList(historyKey, {});
        // The name must be the one the store itself locks, the preferences file's path plus this
        // suffix; otherwise the two would not get in each other's way.
        QLockFile other(_home.iniPath() + QStringLiteral(".changes.lock"));
        QVERIFY(other.tryLock());
        try {
            // The change hands the list back as it was. What it does is of no matter, because the
            // store has to give up before it gets that far.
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

        // Deleting an id that is not stored is no error and changes nothing.
        awaitTask(history.deleteHistoryItem(QStringLiteral("nothing-like-it")));
        QCOMPARE(ids(awaitTask(history.getHistory())),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

        awaitTask(history.deleteHistoryItem(QStringLiteral("b")));
        QCOMPARE(ids(awaitTask(history.getHistory())), QStringList{QStringLiteral("a")});

        awaitTask(history.clearHistory());
        // Clearing removes the list itself, so the database reports it as absent, not as empty.
        QCOMPARE(ListDatabase().readTexts(historyKey), std::nullopt);
        QVERIFY(awaitTask(history.getHistory()).isEmpty());

        // After clearing, the list starts anew with the next save, and the age of the entry plays
        // no part in whether it is kept.
        awaitTask(history.saveHistory(entry("c", "2020-01-01T00:00:00")));
        QCOMPARE(ids(awaitTask(history.getHistory())), QStringList{QStringLiteral("c")});
    }

    void unreadableEntriesAreSkippedAndKept_data() {
        QTest::addColumn<QString>("bad");
        // The rows fail at different stages of reading: as JSON, as an object, at a required field
        // and at the time. The last one is a complete object with an id, which the deletion
        // further down makes use of.
        QTest::newRow("not JSON") << QStringLiteral("{\"id\":");
        QTest::newRow("not an object") << QStringLiteral("[1,2]");
        QTest::newRow("no url") << QStringLiteral(
            R"({"schema":{},"resultData":"null","timestamp":"2025-01-01T00:00:00.000"})");
        QTest::newRow("time that does not parse") << QStringLiteral(
            R"({"id":"x","url":"u","schema":{},"resultData":"null","timestamp":"soon"})");
    }

    void unreadableEntriesAreSkippedAndKept() {
        QFETCH(QString, bad);
        // Taken over from the preferences file as stored, the bad entry included.
        _preferences.writeList(historyKey, {textOf(entry("b", "2025-01-02T00:00:00")), bad,
                                            textOf(entry("a", "2025-01-01T00:00:00"))});
        ScraperRepositoryImpl history;

        // Set up before the listing, since the warning is written while the entries are read.
        testsupport::CapturedLog log;
        const auto listed = awaitTask(history.listHistory());
        QCOMPARE(ids(listed.records), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        // The count lets a caller tell the user that something was left out, and the next check
        // pins the sentence for one entry.
        QCOMPARE(listed.skipped, 1);
        QCOMPARE(skippedEntriesMessage(listed.skipped),
                 QStringLiteral("1 stored entry could not be read"));
        // Positions in the warning count from 1: the bad entry is at index 1 of three, hence
        // "position 2 of 3".
        QVERIFY2(log.out().contains(QStringLiteral("[WARN]")) &&
                     log.out().contains(QStringLiteral("position 2 of 3 under \"scrape_history\"")),
                 qPrintable(log.out()));

        // Saving and deleting go on around it, and leave it where it was.
        awaitTask(history.saveHistory(entry("c", "2025-01-03T00:00:00")));
        // Stored order step by step: b, bad, a at first; c, b, bad, a after the save; c, bad, a
        // after this deletion. So three texts remain, with the bad one at index 1.
        awaitTask(history.deleteHistoryItem(QStringLiteral("b")));
        // An unreadable entry cannot be deleted by id, even when its JSON holds that very id, so
        // the row with id x stays as well.
        awaitTask(history.deleteHistoryItem(QStringLiteral("x"))); // the id of one bad row
        QCOMPARE(storedTexts(historyKey).size(), 3);
        QCOMPARE(storedTexts(historyKey)[1], bad);
        QCOMPARE(ids(awaitTask(history.getHistory())),
                 (QStringList{QStringLiteral("c"), QStringLiteral("a")}));

        // Clearing must not stumble over the unreadable entry.
        awaitTask(history.clearHistory());
        QVERIFY(awaitTask(history.getHistory()).isEmpty());
    }

    // The lists left in the preferences file move into the database at first use: in their
    // order, as their stored texts, the unreadable one still reported; the other settings stay.
    // Found again after the move (a crash before the keys went), they are not taken twice.
    void preferencesListsAreTakenOverOnce() {
        const QString bad = QStringLiteral("{\"id\":");
        const QStringList history{textOf(entry("new", "2025-01-03T00:00:00")), bad,
                                  textOf(entry("old", "2025-01-01T00:00:00"))};
        const QStringList schemas{tessivo::compactJson(
            SavedSchema(QStringLiteral("S"), {}, QStringLiteral("s1"), at("2025-01-01T00:00:00"))
                .toJson())};
        const QStringList templates{
            tessivo::compactJson(ScrapeTemplate(QStringLiteral("T"), {}, QString(),
                                                QStringLiteral("t1"), at("2025-01-01T00:00:00"))
                                     .toJson())};
        _preferences.writeList(historyKey, history);
        _preferences.writeList(schemasKey, schemas);
        _preferences.writeList(templatesKey, templates);
        // The unnamed QSettings object is destroyed at the end of the statement and writes the
        // file then, before a repository looks at it.
        QSettings(_home.iniPath(), QSettings::IniFormat).setValue("other", "kept");

        // The first pass makes the move. The second finds history and schemas in the preferences
        // file again, and the same checks must hold, with no text stored twice.
        for (int start = 0; start < 2; ++start) {
            ScraperRepositoryImpl store;
            // Using the history alone sets off the move of the three lists, as the checks on the
            // other two keys show.
            const auto listed = awaitTask(store.listHistory());
            QCOMPARE(ids(listed.records),
                     (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
            QCOMPARE(listed.skipped, 1);
            // Compares the raw texts, the unreadable one included, so the move must neither parse
            // and rewrite them nor change their order.
            QCOMPARE(storedTexts(historyKey), history);
            QCOMPARE(storedTexts(schemasKey), schemas);
            QCOMPARE(storedTexts(templatesKey), templates);
            for (const QString& key : {historyKey, schemasKey, templatesKey})
                QCOMPARE(_preferences.readList(key), std::nullopt);
            QCOMPARE(_preferences.readText(QStringLiteral("other")), QStringLiteral("kept"));
            // As a crash between the commit and the keys' removal leaves it.
            _preferences.writeList(historyKey, history);
            _preferences.writeList(schemasKey, schemas);
        }
        // The last pass left both lists in the preferences file once more, so this is a third
        // take-over, made through another repository, and still there is one schema.
        QCOMPARE(awaitTask(SchemaRepositoryImpl().getSchemas()).size(), 1);
        QCOMPARE(keptCopies(), QStringList{}); // everything read: nothing to keep

        // A list that turns up later goes behind what the database holds.
        awaitTask(ScraperRepositoryImpl().saveHistory(entry("saved", "2020-01-01T00:00:00")));
        // This text is not in the database yet, so it counts as a new list and not as a repeat of
        // the earlier move.
        _preferences.writeList(historyKey, {textOf(entry("late", "2019-01-01T00:00:00"))});
        QCOMPARE(ids(awaitTask(ScraperRepositoryImpl().getHistory())),
                 (QStringList{QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("saved"),
                              QStringLiteral("late")}));
        // The five are new, the unreadable one, old, saved and late. The listing above shows four,
        // because it skips the unreadable one.
        QCOMPARE(storedTexts(historyKey).size(), 5);
    }

    // A value the preferences file cannot decode moves as an unreadable entry; the file as it
    // was is kept beside it first, so that removing the keys loses nothing.
    void undecodableValuesAreKeptInACopyBeforeTheMove() {
        _preferences.writeList(historyKey, {textOf(entry("new", "2025-01-03T00:00:00"))});
        // A raw string, so the backslashes reach the file as they stand here. The value claims to
        // be of a type that Qt does not know and so cannot be decoded.
        const QByteArray undecodable =
            R"(saved_schemas=@Variant(\0\0\0\x7f\0\0\0\bNoSuchType\0\0))";
        {
            // The block closes the file, and so writes the line out, before the file's time is
            // changed below.
            QFile ini(_home.iniPath());
            QVERIFY(ini.open(QIODevice::Append));
            ini.write(undecodable + '\n');
        }
        // Otherwise Qt could go on using the copy it has in memory, which does not hold the
        // appended line.
        forgetCachedFile();
        // Listing the history sets off the move, and the value that cannot be decoded must not
        // keep the readable list from arriving.
        QCOMPARE(ids(awaitTask(ScraperRepositoryImpl().getHistory())),
                 QStringList{QStringLiteral("new")});
        // The key is gone from the preferences file, so from here on the kept copy is what still
        // holds the value.
        QCOMPARE(_preferences.readList(schemasKey), std::nullopt);
        const QStringList copies = keptCopies();
        QCOMPARE(copies.size(), 1);
        QFile copy(copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy has to hold the line byte for byte; a file written anew from decoded settings
        // would have lost it.
        QVERIFY(copy.readAll().contains(undecodable));
        // The copy holds the user's data too, so it must not be readable by the group or others.
        QCOMPARE(copy.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions{});
    }

    // Killed anywhere in its transaction, the move starts over at the next start and ends with
    // every entry once.
    void interruptedTakeOverRestarts() {
        QStringList history;
        // Three thousand entries make the move long enough for a kill to land in it. The texts are
        // built once and kept, so the comparison at the end is with exactly what was planted.
        for (int i = 0; i < 3000; ++i)
            history << textOf(ScrapeHistory(QStringLiteral("https://a.test/%1").arg(i), {},
                                            QString(), QStringLiteral("null"),
                                            QStringLiteral("id%1").arg(i)));
        _preferences.writeList(historyKey, history);
        for (int round = 0; round < 4; ++round) {
            QProcess reader;
            // The "list" command reads the history and so starts the move in the helper process.
            reader.start(QStringLiteral(HISTORY_WRITER), {QStringLiteral("list")});
            QVERIFY(reader.waitForStarted());
            // A wait of 20 to 119 ms can end before, during or after the move. The test does not
            // need to know which, since the final state has to be the same.
            QThread::msleep(QRandomGenerator::global()->bounded(20, 120));
            reader.kill();
            QVERIFY(reader.waitForFinished(10000));
        }
        // The last run is left to finish, and it has to complete whatever the killed ones left
        // undone.
        QProcess reader;
        reader.start(QStringLiteral(HISTORY_WRITER), {QStringLiteral("list")});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.exitCode(), 0);
        // The last line: the engine's log lines come before it.
        QCOMPARE(reader.readAllStandardOutput().trimmed().split('\n').last(), QByteArray("3000"));
        // Same texts in the same order: nothing lost, and nothing taken twice by the repeated
        // starts.
        QCOMPARE(storedTexts(historyKey), history);
        QCOMPARE(_preferences.readList(historyKey), std::nullopt);
        QCOMPARE(integrityCheck(), QStringLiteral("ok"));
    }

    // Pages follow one another without a gap or a repeat, also when entries are saved in
    // between; the next page after the last is none.
    void historyPagesCoverEveryEntryOnce() {
        ScraperRepositoryImpl history;
        QList<ScrapeHistory> entries;
        // Prepending puts e119 first and e0 last. With i / 2 seconds two neighbours share a time,
        // such as e118 and e119 at second 59, so their order has to come from their stored
        // position.
        for (int i = 0; i < 120; ++i)
            entries.prepend(ScrapeHistory(QStringLiteral("https://a.test/%1").arg(i), {}, QString(),
                                          QStringLiteral("null"), QStringLiteral("e%1").arg(i),
                                          at("2025-01-01T00:00:00") + std::chrono::seconds(i / 2)));
        awaitTask(history.saveHistoryEntries(entries));

        QStringList seen;
        ScraperRepository::HistoryQuery query;
        query.limit = 50;
        QList<qsizetype> sizes;
        // The first round has no starting point and gets the newest entries; later rounds go on
        // from where the last page ended. A page without a next one ends the loop.
        do {
            const auto page = awaitTask(history.listHistoryPage(query));
            sizes << page.records.size();
            seen += ids(page.records);
            query.after = page.next;
            // Newer entries saved meanwhile go to the front, not into the pages still to come.
            awaitTask(history.saveHistory(entry("x", "2026-01-01T00:00:00")));
        } while (query.after);
        // 120 entries in pages of 50 give 50, 50 and 20. The entries named x saved between the
        // pages are newer than the whole set and must not raise these numbers.
        QCOMPARE(sizes, (QList<qsizetype>{50, 50, 20}));
        // Equal to the planted list, order included, which rules out a gap, a repeat and a stray x
        // at once.
        QCOMPARE(seen, ids(entries));
    }

    void historySearchMatchesUrlInstructionsAndFieldNames_data() {
        // The ids in the second column are newest first, as the listing gives them: fields is from
        // January 3, notes from January 2, shop from January 1.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("URL, other case") << "SHOP.example" << QStringList{"shop"};
        // SQLite's own LIKE ignores case for ASCII letters only, so finding "über" this way takes
        // case folding beyond what it offers.
        QTest::newRow("instructions, non-ASCII case") << "ÜBER" << QStringList{"notes"};
        QTest::newRow("field name") << "price" << QStringList{"fields", "shop"};
        QTest::newRow("wildcards are letters") << "50%_off" << QStringList{"notes"};
        // The schema of two entries has "number" as a type. A search over the schema's whole JSON
        // would find them, where matching the field names alone must not.
        QTest::newRow("type names are not searched") << "number" << QStringList{};
        // The word is in the result data of the entry fields, which the search leaves out.
        QTest::newRow("results are not searched") << "secret" << QStringList{};
        QTest::newRow("no match") << "nothing-like-it" << QStringList{};
        QTest::newRow("empty matches all") << "" << QStringList{"fields", "notes", "shop"};
    }

    void historySearchMatchesUrlInstructionsAndFieldNames() {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        ScraperRepositoryImpl history;
        // Shared by two entries, and with a capital letter, so that searching for "price" tests
        // both the field name and the case.
        const FieldSchema price{{QStringLiteral("Price"), QStringLiteral("number")}};
        awaitTask(history.saveHistoryEntries({
            ScrapeHistory(QStringLiteral("https://fields.test/"), price, std::nullopt,
                          QStringLiteral(R"({"a":"secret"})"), QStringLiteral("fields"),
                          at("2025-01-03T00:00:00")),
            ScrapeHistory(QStringLiteral("https://notes.test/"), {},
                          QStringLiteral("Alles über 50%_off"), QStringLiteral("null"),
                          QStringLiteral("notes"), at("2025-01-02T00:00:00")),
            ScrapeHistory(QStringLiteral("https://Shop.Example/lamp"), price, QString(),
                          QStringLiteral("null"), QStringLiteral("shop"),
                          at("2025-01-01T00:00:00")),
        }));
        ScraperRepository::HistoryQuery query;
        query.search = search;
        QCOMPARE(ids(awaitTask(history.listHistoryPage(query)).records), found);
    }

    void unreadableSchemasAndTemplatesHideNothing() {
        // Valid JSON with an id and a name but without the other fields, so it is unreadable both
        // as a schema and as a template.
        const QString bad = QStringLiteral(R"({"id":"broken","name":"Broken"})");
        const SavedSchema schema(QStringLiteral("S"), {}, QStringLiteral("s1"),
                                 at("2025-01-01T00:00:00"));
        const ScrapeTemplate mine(QStringLiteral("T"), {}, QString(), QStringLiteral("u1"),
                                  at("2025-01-01T00:00:00"));
        // Planted before a repository is used, so that the entries reach the database through the
        // move from the preferences file.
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
        // The predefined templates do not come from storage, so just the planted entry counts as
        // skipped.
        QCOMPARE(listedTemplates.skipped, 1);

        // copyWith keeps the id, by which the update finds the stored record; the unreadable
        // neighbour must not stop that search.
        awaitTask(schemas.updateSchema(schema.copyWith(QStringLiteral("S2"), {})));
        awaitTask(templates.updateTemplate(mine.copyWith(QStringLiteral("T2"), {}, QString())));
        QCOMPARE(awaitTask(schemas.getSchemas()).first().name(), QStringLiteral("S2"));
        // The user's template is last because the predefined ones get their time at the listing
        // and so count as newer.
        QCOMPARE(awaitTask(templates.getTemplates()).last().name(), QStringLiteral("T2"));
        awaitTask(schemas.deleteSchema(QStringLiteral("s1")));
        awaitTask(templates.deleteTemplate(QStringLiteral("u1")));
        // Updates and deletions wrote the list again around the unreadable text, which is left
        // alone and unchanged.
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
        // Saved as oldest, newest, middle, so that no plain or reversed order of saving matches
        // the expected listing.
        for (const auto& schema : {oldest, newest, middle})
            awaitTask(schemas.saveSchema(schema));
        // Names are not unique; the listing follows createdAt, not the order of saving.
        QCOMPARE(ids(awaitTask(schemas.getSchemas())),
                 (QStringList{QStringLiteral("s3"), QStringLiteral("s2"), QStringLiteral("s1")}));

        // Keeps the id and the creation time, so the edited schema stays in the middle of the
        // listing.
        const SavedSchema edited = middle.copyWith(
            QStringLiteral("Edited"), {{QStringLiteral("x"), QStringLiteral("array")}});
        awaitTask(schemas.updateSchema(edited));
        const auto listed = awaitTask(schemas.getSchemas());
        QCOMPARE(ids(listed),
                 (QStringList{QStringLiteral("s3"), QStringLiteral("s2"), QStringLiteral("s1")}));
        QCOMPARE(listed[1], edited);

        // An update of an id that is not stored must not add the record, and the stored texts stay
        // exactly as they were.
        const QStringList before = storedTexts(schemasKey);
        awaitTask(schemas.updateSchema(SavedSchema(QStringLiteral("Ghost"), fields)));
        QCOMPARE(storedTexts(schemasKey), before);

        awaitTask(schemas.deleteSchema(QStringLiteral("s2")));
        QCOMPARE(ids(awaitTask(schemas.getSchemas())),
                 (QStringList{QStringLiteral("s3"), QStringLiteral("s1")}));
    }

    void predefinedTemplatesAreExactlyTheBuiltInThree() {
        // The neighbouring raw strings join into one text for each template. In them \n is a
        // backslash and an n, the JSON escape, and not a line break. The comparison is by text, so
        // the order of the keys counts as well.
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
        // Taken before the call, as a lower bound for the creation times checked in the loop.
        const auto before = tessivo::currentTime();
        const auto predefined = TemplateRepositoryImpl::getPredefinedTemplates();
        QCOMPARE(predefined.size(), 3);
        for (int i = 0; i < 3; ++i) {
            tessivo::Json json = predefined[i].toJson();
            // The creation time is set when the templates are made and differs from run to run, so
            // it is taken out of the text and checked by itself.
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
        // Compared as sets, because templates made within one tick of the clock have equal times
        // and then no order that could be relied on.
        const QStringList listedIds = ids(listed);
        QCOMPARE(QSet<QString>(listedIds.begin(), listedIds.end()),
                 QSet<QString>(predefinedIds.begin(), predefinedIds.end()));

        // No id is passed here, and the final comparison shows that the record comes back equal to
        // this one, the id it was given included.
        const ScrapeTemplate mine(QStringLiteral("Mine"),
                                  {{QStringLiteral("a"), QStringLiteral("string")}}, QString(),
                                  std::nullopt, at("2025-01-01T00:00:00"));
        awaitTask(templates.saveTemplate(mine));
        listed = awaitTask(templates.getTemplates());
        QCOMPARE(listed.size(), 4);
        // One text for the user's template: the predefined ones are added to the listing and not
        // stored.
        QCOMPARE(storedTexts(templatesKey).size(), 1);
        // Made at listing time, the predefined ones are the newest, latest-made first.
        for (int i = 0; i < 3; ++i)
            QVERIFY(listed[i].isPredefined());
        for (int i = 0; i + 1 < listed.size(); ++i)
            QVERIFY(listed[i].createdAt() >= listed[i + 1].createdAt());
        // The exact order is checked when the three times really differ. They are made as events,
        // jobs, news, so newest first gives news, jobs, events.
        if (listed[0].createdAt() > listed[1].createdAt() &&
            listed[1].createdAt() > listed[2].createdAt())
            QCOMPARE(ids(listed.mid(0, 3)),
                     (QStringList{QStringLiteral("tmpl_news"), QStringLiteral("tmpl_jobs"),
                                  QStringLiteral("tmpl_events")}));
        QCOMPARE(listed[3], mine);

        const QStringList stored = storedTexts(templatesKey);
        // Deleting a predefined template raises nothing and leaves the stored list as it was, and
        // so does the update that follows.
        awaitTask(templates.deleteTemplate(QStringLiteral("tmpl_news")));
        // The result is dereferenced without a check, which relies on the predefined templates
        // being in the listing, as checked above.
        const auto news = std::find_if(listed.begin(), listed.end(),
                                       [](const auto& t) { return t.id() == u"tmpl_news"; });
        awaitTask(templates.updateTemplate(
            news->copyWith(QStringLiteral("Changed"), {}, QStringLiteral("Changed"))));
        QCOMPARE(storedTexts(templatesKey), stored);
        listed = awaitTask(templates.getTemplates());
        QCOMPARE(listed.size(), 4);
        // Looks for the id together with its first name, so a changed copy or a vanished template
        // would both fail.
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
        // Skips the three predefined templates, which come first because their time is that of the
        // listing.
        auto listed = awaitTask(templates.getTemplates()).mid(3);
        // The edit was the last change, yet u1 stays behind u2: the listing follows the creation
        // time, which an update keeps.
        QCOMPARE(ids(listed), (QStringList{QStringLiteral("u2"), QStringLiteral("u1")}));
        QCOMPARE(listed[1], edited);

        const QStringList before = storedTexts(templatesKey);
        // An unknown id is ignored here as it is for schemas, without a new record.
        awaitTask(templates.updateTemplate(ScrapeTemplate(QStringLiteral("Ghost"), {}, QString())));
        QCOMPARE(storedTexts(templatesKey), before);

        awaitTask(templates.deleteTemplate(QStringLiteral("u2")));
        QCOMPARE(ids(awaitTask(templates.getTemplates()).mid(3)),
                 QStringList{QStringLiteral("u1")});
    }
};

// Makes a main() with a QCoreApplication and no window system. The application object is needed
// for the timers, processes and event loop used above. The moc file is included after it because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStores)
#include "test_stores.moc"
