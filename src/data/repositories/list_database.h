#pragma once

#include "domain/entities/stored_list.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

namespace veltrane {

// One stored entry: its place in its list (a larger sequence stands nearer the front), its
// record's time in microseconds (history listings only) and its text as written.
struct StoredRow {
    qint64 sequence = 0;
    qint64 time = 0;
    QString text;
};

// The stored lists ("scrape_history", "saved_schemas", "scrape_templates") in an SQLite file
// under the user's data folder, one row per entry holding the entry's compact JSON text. Each
// thread uses a connection of its own; WAL lets readers go on while another connection writes,
// and a writer waits for another process's change for at most the busy wait. Whatever the
// preferences file still holds under those keys is taken over on first use (see
// importPreferences in the source).
class ListDatabase {
public:
    static constexpr std::chrono::milliseconds defaultBusyWait{10000};

    explicit ListDatabase(std::chrono::milliseconds busyWait = defaultBusyWait)
        : _busyWait(busyWait) {}

    // The database file: <data folder>/Veltrane/veltrane.db.
    static QString filePath();

    // Every text of the list in stored order, front first; absent when the list holds nothing.
    std::optional<QStringList> readTexts(const QString& list) const;
    // The rows of the list in stored order, front first.
    QList<StoredRow> readRows(const QString& list) const;

    // The new list for the stored one, or absent to leave it as it is.
    using ListChange = std::function<std::optional<QStringList>(const QStringList& stored)>;
    // Rewrites the whole list with what change makes of it, in one transaction: for the short
    // lists of schemas and templates.
    void changeList(const QString& list, const ListChange& change);
    // Puts the texts at the front, the first of them first, in one transaction.
    void prepend(const QString& list, const QStringList& texts) const;
    // Removes the entries whose stored "id" is id; gives how many went.
    int removeById(const QString& list, const QString& id);
    void clear(const QString& list);

    // History entries newest first by their time, then by their place, after the cursor when
    // one is given; limit < 0 gives all. needle: case-folded text that the entry's URL,
    // instructions or a field name must contain (empty: any entry).
    QList<StoredRow> readHistory(const QString& needle, qsizetype limit,
                                 const std::optional<HistoryCursor>& after) const;
    // The stored text of the newest readable history entry of the URL, as written: one
    // indexed look-up, whatever the history's length.
    std::optional<QString> latestHistoryFor(const QString& url) const;
    // Its statement, bound to the list and the URL.
    static const QString& latestHistoryQuery();
    // The stored text of the first history entry whose stored "id" is id.
    std::optional<QString> findHistory(const QString& id) const;
    // Entries of the list that could not be read when they were stored, with their 1-based
    // position from the front and the list's length.
    struct Unreadable {
        QString text;
        qsizetype position = 0;
        qsizetype count = 0;
    };
    QList<Unreadable> unreadable(const QString& list) const;

    // The case-folded form of a search text, as readHistory matches it.
    static QString searchNeedle(const QString& text);

    // Runs work inside one write transaction on this thread's connection, committing at the end
    // and rolling back on failure. The transaction takes the write lock at once (waiting at most
    // the busy wait), so the reads inside it see the latest data.
    void write(const std::function<void(QSqlDatabase&)>& work) const;
    // This thread's connection, open, its tables made and the preferences file taken over.
    QSqlDatabase connection() const;

private:
    std::chrono::milliseconds _busyWait;
};

namespace sql {

// Prepares and runs a statement with its values bound in order; raises PlainException naming
// the database when it fails.
QSqlQuery run(const QSqlDatabase& database, const QString& statement,
              const QVariantList& values = {});

} // namespace sql

} // namespace veltrane
