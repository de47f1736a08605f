/*
 * Extracts data from web pages through an engine and keeps the scrape history in a database list.
 * An extraction checks the key, builds an engine for that call, runs it through closingAfter and
 * turns each engine result into an outcome; it stores nothing itself, so saving history is a
 * separate call. History reads queue on one thread, and saves, deletions and clearing queue on
 * another. Each queue keeps the order it was asked in, but a read started before a save was
 * awaited may miss that save.
 */
#include "data/repositories/scraper_repository_impl.h"

#include "data/models/scrape_history_model.h"
#include "data/repositories/stored_records.h"
#include "domain/entities/failure_reason.h"
#include "domain/repositories/settings_repository.h"
#include <tessivo/exceptions.h>
#include <tessivo/tessivo.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace veltrane {

namespace {

const QString historyKey = QStringLiteral("scrape_history");

// The reference points into the caller's optional, so that optional must outlive it. An absent key
// and an empty one are refused alike, before an engine is built.
const QString& requireApiKey(const std::optional<QString>& apiKey) {
    if (!apiKey || apiKey->isEmpty())
        throw MissingApiKeyException();
    return *apiKey;
}

ScraperRepository::ScrapeOutcome outcomeOf(const tessivo::ScrapingResult& result,
                                           const QString& apiKey) {
    std::optional<QString> error;
    // Missing data is what marks a failure: the outcome then carries the text "null" and a reason,
    // falling back to "No data" when the engine gave none. With data present, any error in the
    // result is ignored.
    if (!result.data())
        error = failureReason(result.error().value_or(QStringLiteral("No data")), apiKey);
    return {result.url(),
            result.data() ? tessivo::compactJson(*result.data()) : QStringLiteral("null"),
            result.tokenUsage(), std::move(error), result.listing()};
}

tessivo::TessivoOptions engineOptions(const ScraperRepository::ScrapeOptions& options) {
    tessivo::TessivoOptions engine;
    engine.leanPageText = options.leanPageText;
    engine.listMode = options.listMode;
    // Following further pages applies to list mode only: with followNext at 5 and listMode off,
    // the engine gets 0.
    engine.followNext = options.listMode ? options.followNext : 0;
    engine.stop = options.stop;
    engine.requestsPerMinute = options.requestsPerMinute;
    engine.onRetryWait = options.onRetryWait;
    return engine;
}

// Runs `work` on `engine`, then ends its browser without freezing the window, on every path.
template <typename T> QCoro::Task<T> closingAfter(tessivo::Tessivo& engine, QCoro::Task<T> work) {
    // Holds the result across the close, and being optional it asks no default constructor of T.
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await std::move(work));
    } catch (...) {
        // The failure is kept rather than handled here because C++ forbids co_await inside a catch
        // block, and close() has to be awaited.
        failure = std::current_exception();
    }
    co_await engine.close();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*value);
}

// The same order for work without a result, since std::optional cannot hold void.
QCoro::Task<> closingAfter(tessivo::Tessivo& engine, QCoro::Task<> work) {
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await engine.close();
    if (failure)
        std::rethrow_exception(failure);
}

ScrapeHistory readModel(const tessivo::Json& json) {
    return ScrapeHistoryModel::fromJson(json);
}

} // namespace

QCoro::Task<ScraperRepository::ScrapeOutcome>
ScraperRepositoryImpl::scrape(std::optional<QString> apiKey, QString customInstructions,
                              tessivo::FieldSchema schema, QString url, ScrapeOptions options) {
    // One facade per call, so its response cache lives only for this call.
    const QString key = requireApiKey(apiKey);
    // The engine lives in this coroutine's frame and closingAfter only borrows it, so the
    // extraction must be awaited before returning.
    tessivo::Tessivo engine(key, engineOptions(options));
    auto extraction = engine.extractFromUrl(std::move(url), std::move(schema),
                                            std::move(customInstructions), options.useJavaScript);
    const auto result = co_await closingAfter(engine, std::move(extraction));
    co_return outcomeOf(result, key);
}

QCoro::Task<QList<ScraperRepository::ScrapeOutcome>>
ScraperRepositoryImpl::scrapeMultiple(std::optional<QString> apiKey, int concurrency,
                                      QString customInstructions, tessivo::FieldSchema schema,
                                      QStringList urls, ScrapeOptions options) {
    const QString key = requireApiKey(apiKey);
    tessivo::Tessivo engine(key, engineOptions(options));
    auto extraction =
        engine.extractFromUrls(std::move(urls), std::move(schema), std::move(customInstructions),
                               concurrency, options.useJavaScript, std::move(options.onProgress));
    const auto results = co_await closingAfter(engine, std::move(extraction));
    QList<ScrapeOutcome> outcomes;
    outcomes.reserve(results.size());
    // A URL that gave no data still gets an outcome, with its error set, so one failed page does
    // not discard the others.
    for (const auto& result : results)
        outcomes.append(outcomeOf(result, key));
    co_return outcomes;
}

QCoro::Task<> ScraperRepositoryImpl::scrapeStream(std::optional<QString> apiKey, int concurrency,
                                                  QString customInstructions,
                                                  tessivo::FieldSchema schema,
                                                  tessivo::UrlSource next, ScrapeOptions options,
                                                  OutcomeCallback onOutcome) {
    const QString key = requireApiKey(apiKey);
    tessivo::Tessivo engine(key, engineOptions(options));
    // The callback owns copies of the key and of onOutcome, and converts each result as it is
    // delivered instead of collecting a list. The place is passed on unchanged.
    auto extraction = engine.extractFromStream(
        std::move(next), std::move(schema), std::move(customInstructions), concurrency,
        options.useJavaScript,
        [key, onOutcome = std::move(onOutcome)](qsizetype place, tessivo::ScrapingResult result) {
            onOutcome(place, outcomeOf(result, key));
        });
    co_await closingAfter(engine, std::move(extraction));
}

ScraperRepository::HistoryPage ScraperRepositoryImpl::readPage(const ListDatabase& database,
                                                               const HistoryQuery& query,
                                                               qsizetype limit) {
    // A negative limit asks for the whole history; listHistory passes -1.
    HistoryPage page;
    const QList<StoredRow> rows =
        database.readHistory(ListDatabase::searchNeedle(query.search), limit, query.after);
    page.records.reserve(rows.size());
    for (const StoredRow& row : rows) {
        try {
            page.records.append(readModel(stored_records::parseEntry(row.text, historyKey)));
        } catch (const std::exception& error) {
            // Read when it was stored, so only a reader changed since can fail here.
            stored_records::reportUnreadable(historyKey, page.records.size(), rows.size(), error);
            ++page.skipped;
        }
    }
    // Counts rows, not readable records: with a limit of 50, 50 rows of which 2 are unreadable
    // give 48 records and still a next cursor. A full page sets the cursor even if nothing
    // follows, so the next page can be empty.
    if (limit >= 0 && rows.size() == limit && !rows.isEmpty())
        page.next = HistoryCursor{rows.last().time, rows.last().sequence};
    // Entries held apart as unreadable are counted on the first page only; otherwise a caller
    // adding up skipped over several pages would count them again on each.
    if (!query.after) {
        for (const auto& entry : database.unreadable(historyKey)) {
            try {
                // Parsed again only to obtain the reason for the log; the entry counts as skipped
                // whether or not this throws.
                readModel(stored_records::parseEntry(entry.text, historyKey));
            } catch (const std::exception& error) {
                stored_records::reportUnreadable(historyKey, entry.position - 1, entry.count,
                                                 error);
            }
            ++page.skipped;
        }
    }
    return page;
}

QCoro::Task<QList<ScrapeHistory>> ScraperRepositoryImpl::getHistory() {
    co_return (co_await listHistory()).records;
}

QCoro::Task<StoredList<ScrapeHistory>> ScraperRepositoryImpl::listHistory() {
    HistoryPage page = co_await _reader.run(
        [database = _database] { return readPage(database, HistoryQuery{}, -1); });
    co_return StoredList<ScrapeHistory>{std::move(page.records), page.skipped};
}

QCoro::Task<ScraperRepository::HistoryPage>
ScraperRepositoryImpl::listHistoryPage(HistoryQuery query) {
    // Raises zero or a negative limit to 1, since a negative one would make readPage treat the
    // request as unlimited.
    const qsizetype limit = std::max(query.limit, 1);
    // The captures are values because the read runs on another thread, possibly after this
    // function has returned.
    return _reader.run([database = _database, query = std::move(query), limit] {
        return readPage(database, query, limit);
    });
}

QCoro::Task<std::optional<ScrapeHistory>> ScraperRepositoryImpl::latestHistoryFor(QString url) {
    return _reader.run([database = _database, url = std::move(url)] {
        std::optional<ScrapeHistory> found;
        if (const auto text = database.latestHistoryFor(url)) {
            try {
                // If the latest entry is unreadable the answer is absent; no older entry for the
                // URL is tried.
                found = readModel(stored_records::parseEntry(*text, historyKey));
            } catch (const std::exception&) {
                // Stored unreadable: as if it were not there.
            }
        }
        return found;
    });
}

QCoro::Task<std::optional<ScrapeHistory>> ScraperRepositoryImpl::findHistoryItem(QString id) {
    return _reader.run([database = _database, id = std::move(id)] {
        std::optional<ScrapeHistory> found;
        if (const auto text = database.findHistory(id)) {
            try {
                found = readModel(stored_records::parseEntry(*text, historyKey));
            } catch (const std::exception&) {
                // Stored unreadable: as if it were not there.
            }
        }
        return found;
    });
}

QCoro::Task<> ScraperRepositoryImpl::saveHistory(ScrapeHistory history) {
    return saveHistoryEntries({std::move(history)}, std::nullopt);
}

QCoro::Task<>
ScraperRepositoryImpl::saveHistoryEntries(QList<ScrapeHistory> entries,
                                          std::optional<std::chrono::milliseconds> busyWait) {
    // Only the new rows are written: the stored entries stay as they are, readable or not.
    QStringList texts;
    texts.reserve(entries.size());
    // Encoding finishes before anything is queued, so a failure here leaves the database
    // untouched.
    for (const ScrapeHistory& entry : entries)
        texts << stored_records::encode(entry, [](const ScrapeHistory& history) {
            return ScrapeHistoryModel::fromEntity(history).toJson();
        });
    // A given wait applies to this write alone, through a database object of its own; _database
    // keeps its setting.
    const ListDatabase database = busyWait ? ListDatabase(*busyWait) : _database;
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's captures
    // twice.
    auto write = [database, texts = std::move(texts)] {
        database.prepend(historyKey, texts);
        // ReaderThread::run stores the result in an optional, so the work has to return some
        // value.
        return true;
    };
    co_await _writer.run(std::move(write));
}

QCoro::Task<> ScraperRepositoryImpl::deleteHistoryItem(QString id) {
    auto remove = [database = _database, id = std::move(id)]() mutable {
        return database.removeById(historyKey, id);
    };
    // Uses the same thread as saves, so deleting an entry just saved runs after that save. The
    // result of removeById is dropped.
    co_await _writer.run(std::move(remove));
}

QCoro::Task<> ScraperRepositoryImpl::clearHistory() {
    auto clear = [database = _database]() mutable {
        database.clear(historyKey);
        return true;
    };
    co_await _writer.run(std::move(clear));
}

} // namespace veltrane
