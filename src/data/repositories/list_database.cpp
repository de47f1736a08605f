#include "data/repositories/list_database.h"

#include "data/models/scrape_history_model.h"
#include "data/repositories/preferences_store.h"
#include "data/repositories/stored_records.h"
#include "domain/entities/saved_schema.h"
#include "domain/entities/scrape_template.h"
#include "domain/repositories/store_busy_exception.h"
#include <tessivo/exceptions.h>
#include <tessivo/logger.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QStandardPaths>
#include <QThread>
#include <QThreadStorage>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane {

namespace {

const QString historyList = QStringLiteral("scrape_history");
const QString schemasList = QStringLiteral("saved_schemas");
const QString templatesList = QStringLiteral("scrape_templates");

// Separates the parts of an entry's search text; nobody types it.
const QChar searchSeparator(0x1f);

// Column facts of one stored text. All null for a text that cannot be read: such an entry is
// kept and reported, never listed.
struct RowFacts {
    QVariant recordId;
    QVariant sortTime;
    QVariant searchText;
};

qint64 microseconds(tessivo::Timestamp time) {
    return time.time_since_epoch().count();
}

QString historySearchText(const ScrapeHistory& entry) {
    QStringList parts{entry.url(), entry.customInstructions().value_or(QString())};
    parts += entry.schema().names();
    return parts.join(searchSeparator).toCaseFolded();
}

RowFacts factsOf(const QString& list, const QString& text) {
    RowFacts facts;
    tessivo::Json json;
    try {
        json = stored_records::parseEntry(text, list);
        if (list == historyList) {
            const ScrapeHistory entry = ScrapeHistoryModel::fromJson(json);
            facts.sortTime = microseconds(entry.timestamp());
            facts.searchText = historySearchText(entry);
        } else if (list == schemasList) {
            facts.sortTime = microseconds(SavedSchema::fromJson(json).createdAt());
        } else if (list == templatesList) {
            facts.sortTime = microseconds(ScrapeTemplate::fromJson(json).createdAt());
        }
    } catch (const std::exception&) {
        // No id either: a change by id never touches an entry that cannot be read.
        return {};
    }
    // A history entry stored without an id gets a new one on every read: none to find it by.
    const auto id = json.find("id");
    if (id != json.end() && id->is_string())
        facts.recordId = tessivo::fromUtf8(id->get<std::string>());
    return facts;
}

// The busy wait of this thread's operation in progress, for the time-out's message.
thread_local std::chrono::milliseconds currentBusyWait = ListDatabase::defaultBusyWait;

[[noreturn]] void fail(const QSqlError& error, const QString& doing) {
    const QString path = ListDatabase::filePath();
    const int code = error.nativeErrorCode().toInt();
    // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
    if ((code & 0xff) == 5 || (code & 0xff) == 6)
        throw StoreBusyException(
            QStringLiteral("Timed out after %1 s waiting for another process to finish changing "
                           "the database %2")
                .arg(double(currentBusyWait.count()) / 1000)
                .arg(path));
    throw tessivo::PlainException(
        QStringLiteral("Could not %1 the database %2: %3").arg(doing, path, error.text()));
}

// Group and other bits: the history holds what the user extracted and the instructions
// written for it, so the folder is the user's alone and the file only the user's to read.
constexpr mode_t othersBits = S_IRWXG | S_IRWXO;

// Takes away what others may do, never adds to what the user allowed: a user's own 0400 or
// 0500 stays, and writing then fails by name (readOnlyReason).
void tighten(const QByteArray& path, const struct stat& status) {
    if ((status.st_mode & othersBits) != 0)
        ::chmod(path.constData(), status.st_mode & 07777 & ~othersBits);
}

void prepareFile(const QString& path) {
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        throw tessivo::PlainException(
            QStringLiteral("Could not open the database %1: the folder %2 cannot be made")
                .arg(path, folder));
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray fileName = QFile::encodeName(path);
    struct stat status {};
    if (::stat(folderName.constData(), &status) == 0)
        tighten(folderName, status);
    if (::stat(fileName.constData(), &status) == 0) {
        tighten(fileName, status);
        return;
    }
    // Missing, or a link to a file that is missing: made here, through the link, readable by
    // the user alone whatever the umask, before SQLite would make it with the umask's mode.
    const int made = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (made < 0)
        throw tessivo::PlainException(
            QStringLiteral("Could not open the database %1: %2")
                .arg(QFileInfo(path).isSymLink() ? path + QStringLiteral(" (a link to %1)")
                                                              .arg(QFileInfo(path).symLinkTarget())
                                                 : path,
                     QString::fromLocal8Bit(std::strerror(errno))));
    ::fchmod(made, 0600);
    ::close(made);
}

// Why nothing can be written to the database although it opens: the user took the write bit
// away from the file or its folder. (Root would write all the same; the user's choice holds.)
std::optional<QString> readOnlyReason(const QString& path) {
    const QString folder = QFileInfo(path).path();
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !(status.st_mode & S_IWUSR))
        return QStringLiteral("The history database is read-only: %1").arg(path);
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0 &&
        (status.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        return QStringLiteral("The history database is read-only: its folder %1 is read-only")
            .arg(folder);
    return std::nullopt;
}

// The file's identity, so that a connection notices when its file was removed or replaced.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

void createTables(const QSqlDatabase& database) {
    // The search text sits in the time index, so a search scans the index alone and reads the
    // rows it shows; the JSON text comes last, so that reading the other columns of a long entry
    // never reads its overflow pages.
    for (const char* statement :
         {"CREATE TABLE IF NOT EXISTS entries (list TEXT NOT NULL, sequence INTEGER NOT NULL, "
          "record_id TEXT, sort_time INTEGER, search_text TEXT, json TEXT NOT NULL, "
          "UNIQUE (list, sequence))",
          "CREATE INDEX IF NOT EXISTS entries_by_time ON entries (list, sort_time, sequence, "
          "search_text)",
          "CREATE INDEX IF NOT EXISTS entries_by_id ON entries (list, record_id)",
          // A run that skips what is done looks up each URL's latest entry: the time columns
          // in the index let that look-up end at its first row instead of the time index
          // winning and scanning the whole history. json_valid first: an entry kept unreadable
          // must never fail its own insert. The index without them is gone.
          "DROP INDEX IF EXISTS entries_by_url",
          "CREATE INDEX IF NOT EXISTS entries_by_url_time ON entries (list, (CASE WHEN "
          "json_valid(json) THEN json_extract(json, '$.url') END), sort_time, sequence)",
          "CREATE TABLE IF NOT EXISTS imports (list TEXT PRIMARY KEY, digest TEXT NOT NULL)"})
        sql::run(database, QString::fromLatin1(statement));
}

// A thread's open connections by file, closed when the thread ends. Kept in QThreadStorage
// rather than thread_local: Qt deletes it while the thread is still finishing (and the main
// thread's along with the application object), before anyone waiting for the thread goes on to
// tear down the SQL module; a thread_local would be destroyed after that.
struct Connections {
    struct Open {
        QString name;
        std::optional<std::pair<dev_t, ino_t>> identity;
    };
    QHash<QString, Open> byPath;

    ~Connections() {
        for (const Open& open : std::as_const(byPath))
            drop(open.name);
    }

    static void drop(const QString& name) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
};

QThreadStorage<Connections*> threadConnections;

Connections& connectionsOfThisThread() {
    if (!threadConnections.hasLocalData())
        threadConnections.setLocalData(new Connections);
    return *threadConnections.localData();
}

std::atomic<int> connectionCount{0};

QSqlDatabase openConnection(std::chrono::milliseconds busyWait) {
    currentBusyWait = busyWait;
    const QString path = ListDatabase::filePath();
    Connections& connections = connectionsOfThisThread();
    auto found = connections.byPath.find(path);
    if (found != connections.byPath.end()) {
        if (found->identity && found->identity == fileIdentity(path)) {
            QSqlDatabase database = QSqlDatabase::database(found->name, false);
            sql::run(database, QStringLiteral("PRAGMA busy_timeout = %1").arg(busyWait.count()));
            return database;
        }
        Connections::drop(found->name);
        connections.byPath.erase(found);
    }
    prepareFile(path);
    const QString name = QStringLiteral("veltrane-lists-%1").arg(++connectionCount);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        if (!database.open()) {
            const QSqlError error = database.lastError();
            database = {};
            QSqlDatabase::removeDatabase(name);
            if (const auto readOnly = readOnlyReason(path))
                throw tessivo::PlainException(*readOnly);
            fail(error, QStringLiteral("open"));
        }
    }
    QSqlDatabase database = QSqlDatabase::database(name, false);
    try {
        sql::run(database, QStringLiteral("PRAGMA busy_timeout = %1").arg(busyWait.count()));
        // WAL: readers never wait for a writer. NORMAL: a killed process loses nothing it
        // committed; only a power cut may lose the last commits, never the file.
        sql::run(database, QStringLiteral("PRAGMA journal_mode = WAL"));
        sql::run(database, QStringLiteral("PRAGMA synchronous = NORMAL"));
        createTables(database);
    } catch (...) {
        database = {};
        Connections::drop(name);
        if (const auto readOnly = readOnlyReason(path))
            throw tessivo::PlainException(*readOnly);
        throw;
    }
    connections.byPath.insert(path, {name, fileIdentity(path)});
    return database;
}

void inTransaction(QSqlDatabase& database, const std::function<void(QSqlDatabase&)>& work) {
    // IMMEDIATE: take the write lock (waiting for it) before reading, so that no other
    // process's commit can slip in between this transaction's reads and writes.
    sql::run(database, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work(database);
        sql::run(database, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(QStringLiteral("ROLLBACK"), database);
        throw;
    }
}

qint64 frontSequence(const QSqlDatabase& database, const QString& list) {
    QSqlQuery query = sql::run(
        database, QStringLiteral("SELECT max(sequence) FROM entries WHERE list = ?"), {list});
    return query.next() ? query.value(0).toLongLong() : 0;
}

qint64 backSequence(const QSqlDatabase& database, const QString& list) {
    QSqlQuery query = sql::run(
        database, QStringLiteral("SELECT min(sequence) FROM entries WHERE list = ?"), {list});
    return query.next() ? query.value(0).toLongLong() : 0;
}

void insertRow(const QSqlDatabase& database, const QString& list, qint64 sequence,
               const QString& text) {
    const RowFacts facts = factsOf(list, text);
    sql::run(database,
             QStringLiteral("INSERT INTO entries (list, sequence, record_id, sort_time, "
                            "search_text, json) VALUES (?, ?, ?, ?, ?, ?)"),
             {list, sequence, facts.recordId, facts.sortTime, facts.searchText, text});
}

QString digestOf(const QStringList& texts) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& text : texts) {
        const QByteArray bytes = text.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The preferences file's state when it was last seen holding none of the lists, so that
// later operations skip reading it again while it stays so.
QMutex importMutex;
QString checkedPreferences;

QString preferencesSignature(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return path;
    return QStringLiteral("%1|%2|%3")
        .arg(path)
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size());
}

const QString& preferencesPath() {
    // QSettings reads its folder once per process, so the path never changes.
    static const QString path = PreferencesStore().filePath();
    return path;
}

// A value that could not be read moves as an empty, unreadable entry: the file as it was is
// kept beside it first, so that removing the keys loses nothing. False when no copy could be
// made: the keys then stay in the file.
bool keepCopyBeforeMove(const QString& file) {
    const QString copy =
        file + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const auto log = tessivo::Logger::scoped(QStringLiteral("Preferences"));
    if (!QFile::copy(file, copy)) {
        log.warning(QStringLiteral("Some stored entries in %1 could not be read, and no copy of "
                                   "the file could be kept as %2: its lists stay in it")
                        .arg(file, copy));
        return false;
    }
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    log.warning(QStringLiteral("Some stored entries in %1 could not be read; the file as it was "
                               "is kept as %2")
                    .arg(file, copy));
    return true;
}

// Moves the lists that the preferences file still holds into the database: all of them in one
// transaction, behind whatever the database holds, in their order and as their stored texts
// (unreadable ones included, so that they are still reported). Only after the commit are the
// keys removed from the file. A crash in between finds the keys again next time: the digest
// recorded with the rows tells that they are in already, and only the keys are removed.
void importPreferences(QSqlDatabase& database) {
    QMutexLocker locked(&importMutex);
    const QString signature = preferencesSignature(preferencesPath());
    if (signature == checkedPreferences)
        return;
    PreferencesStore preferences;
    QList<std::pair<QString, QStringList>> found;
    bool lossy = false;
    for (const QString& list : {historyList, schemasList, templatesList}) {
        if (auto texts = preferences.readList(list)) {
            lossy = lossy || !preferences.listReadsWhole(list);
            found.append({list, std::move(*texts)});
        }
    }
    if (found.isEmpty()) {
        checkedPreferences = signature;
        return;
    }
    inTransaction(database, [&](QSqlDatabase& db) {
        for (const auto& [list, texts] : found) {
            const QString digest = digestOf(texts);
            QSqlQuery done =
                sql::run(db, QStringLiteral("SELECT digest FROM imports WHERE list = ?"), {list});
            if (done.next() && done.value(0).toString() == digest)
                continue;
            qint64 sequence = backSequence(db, list);
            for (const QString& text : texts)
                insertRow(db, list, --sequence, text);
            sql::run(db,
                     QStringLiteral("INSERT OR REPLACE INTO imports (list, digest) VALUES (?, ?)"),
                     {list, digest});
        }
    });
    if (lossy && !keepCopyBeforeMove(preferencesPath()))
        return;
    for (const auto& [list, texts] : found)
        preferences.remove(list);
    tessivo::Logger::scoped(QStringLiteral("Preferences"))
        .info(QStringLiteral("Moved the history, schemas and templates from %1 to %2")
                  .arg(preferencesPath(), ListDatabase::filePath()));
}

} // namespace

namespace sql {

QSqlQuery run(const QSqlDatabase& database, const QString& statement, const QVariantList& values) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        fail(query.lastError(), QStringLiteral("read"));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError(),
             statement.startsWith(u"SELECT") ? QStringLiteral("read") : QStringLiteral("write"));
    return query;
}

} // namespace sql

QString ListDatabase::filePath() {
    // Under the generic data folder rather than the application's own, so that the window, the
    // command line (named differently) and the tests agree on one file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Veltrane/veltrane.db");
}

QSqlDatabase ListDatabase::connection() const {
    QSqlDatabase database = openConnection(_busyWait);
    try {
        importPreferences(database);
    } catch (const tessivo::PlainException& error) {
        // The lists already moved stay usable; the rest moves once the file can be read.
        tessivo::Logger::scoped(QStringLiteral("Preferences")).warning(error.message());
    }
    return database;
}

void ListDatabase::write(const std::function<void(QSqlDatabase&)>& work) const {
    QSqlDatabase database = connection();
    if (const auto readOnly = readOnlyReason(filePath()))
        throw tessivo::PlainException(*readOnly);
    inTransaction(database, work);
}

QList<StoredRow> ListDatabase::readRows(const QString& list) const {
    QSqlQuery query = sql::run(connection(),
                               QStringLiteral("SELECT sequence, json FROM entries WHERE list = ? "
                                              "ORDER BY sequence DESC"),
                               {list});
    QList<StoredRow> rows;
    while (query.next())
        rows.append({query.value(0).toLongLong(), 0, query.value(1).toString()});
    return rows;
}

std::optional<QStringList> ListDatabase::readTexts(const QString& list) const {
    const QList<StoredRow> rows = readRows(list);
    if (rows.isEmpty())
        return std::nullopt;
    QStringList texts;
    texts.reserve(rows.size());
    for (const StoredRow& row : rows)
        texts.append(row.text);
    return texts;
}

void ListDatabase::changeList(const QString& list, const ListChange& change) {
    write([&](QSqlDatabase& database) {
        QStringList stored;
        QSqlQuery query = sql::run(
            database,
            QStringLiteral("SELECT json FROM entries WHERE list = ? ORDER BY sequence DESC"),
            {list});
        while (query.next())
            stored.append(query.value(0).toString());
        const std::optional<QStringList> changed = change(stored);
        if (!changed)
            return;
        sql::run(database, QStringLiteral("DELETE FROM entries WHERE list = ?"), {list});
        qint64 sequence = changed->size();
        for (const QString& text : *changed)
            insertRow(database, list, sequence--, text);
    });
}

void ListDatabase::prepend(const QString& list, const QStringList& texts) const {
    write([&](QSqlDatabase& database) {
        qint64 sequence = frontSequence(database, list) + texts.size();
        for (const QString& text : texts)
            insertRow(database, list, sequence--, text);
    });
}

int ListDatabase::removeById(const QString& list, const QString& id) {
    int removed = 0;
    write([&](QSqlDatabase& database) {
        removed = sql::run(database,
                           QStringLiteral("DELETE FROM entries WHERE list = ? AND record_id = ?"),
                           {list, id})
                      .numRowsAffected();
    });
    return removed;
}

void ListDatabase::clear(const QString& list) {
    write([&](QSqlDatabase& database) {
        sql::run(database, QStringLiteral("DELETE FROM entries WHERE list = ?"), {list});
    });
}

QList<StoredRow> ListDatabase::readHistory(const QString& needle, qsizetype limit,
                                           const std::optional<HistoryCursor>& after) const {
    QString statement =
        QStringLiteral("SELECT sort_time, sequence, json FROM entries WHERE list = ? AND "
                       "sort_time IS NOT NULL");
    QVariantList values{historyList};
    if (!needle.isEmpty()) {
        // instr, not LIKE: the user's text is matched as it is, wildcards and all.
        statement += QStringLiteral(" AND instr(search_text, ?) > 0");
        values << needle;
    }
    if (after) {
        statement += QStringLiteral(" AND (sort_time < ? OR (sort_time = ? AND sequence < ?))");
        values << after->time << after->time << after->sequence;
    }
    statement += QStringLiteral(" ORDER BY sort_time DESC, sequence DESC LIMIT ?");
    values << qint64(limit);
    QSqlQuery query = sql::run(connection(), statement, values);
    QList<StoredRow> rows;
    // "All entries" is a limit of the largest count: reserve no more than a page's worth.
    rows.reserve(std::clamp<qsizetype>(limit, 0, 1000));
    while (query.next())
        rows.append(
            {query.value(1).toLongLong(), query.value(0).toLongLong(), query.value(2).toString()});
    return rows;
}

const QString& ListDatabase::latestHistoryQuery() {
    // The same expression as the index, so that the look-up uses it.
    static const QString statement =
        QStringLiteral("SELECT json FROM entries WHERE list = ? AND sort_time IS NOT NULL AND "
                       "(CASE WHEN json_valid(json) THEN json_extract(json, '$.url') END) = ? "
                       "ORDER BY sort_time DESC, sequence DESC LIMIT 1");
    return statement;
}

std::optional<QString> ListDatabase::latestHistoryFor(const QString& url) const {
    QSqlQuery query = sql::run(connection(), latestHistoryQuery(), {historyList, url});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

std::optional<QString> ListDatabase::findHistory(const QString& id) const {
    QSqlQuery query = sql::run(connection(),
                               QStringLiteral("SELECT json FROM entries WHERE list = ? AND "
                                              "record_id = ? ORDER BY sequence DESC LIMIT 1"),
                               {historyList, id});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

QList<ListDatabase::Unreadable> ListDatabase::unreadable(const QString& list) const {
    const QSqlDatabase database = connection();
    QSqlQuery query = sql::run(database,
                               QStringLiteral("SELECT sequence, json FROM entries WHERE list = ? "
                                              "AND sort_time IS NULL ORDER BY sequence DESC"),
                               {list});
    QList<Unreadable> found;
    QList<qint64> sequences;
    while (query.next()) {
        sequences.append(query.value(0).toLongLong());
        found.append({query.value(1).toString()});
    }
    if (found.isEmpty())
        return found;
    QSqlQuery total =
        sql::run(database, QStringLiteral("SELECT count(*) FROM entries WHERE list = ?"), {list});
    const qsizetype count = total.next() ? total.value(0).toLongLong() : 0;
    for (qsizetype i = 0; i < found.size(); ++i) {
        QSqlQuery before = sql::run(
            database,
            QStringLiteral("SELECT count(*) FROM entries WHERE list = ? AND sequence >= ?"),
            {list, sequences[i]});
        found[i].position = before.next() ? before.value(0).toLongLong() : 0;
        found[i].count = count;
    }
    return found;
}

QString ListDatabase::searchNeedle(const QString& text) {
    return text.toCaseFolded();
}

} // namespace veltrane
