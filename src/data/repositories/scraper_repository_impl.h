#pragma once

#include "data/repositories/list_database.h"
#include "data/repositories/reader_thread.h"
#include "domain/repositories/scraper_repository.h"

namespace veltrane {

// Runs each extraction through a fresh engine facade, and keeps the history as compact JSON
// texts in the "scrape_history" list of the database, one row each, newest first.
class ScraperRepositoryImpl : public ScraperRepository {
public:
    explicit ScraperRepositoryImpl(ListDatabase database = ListDatabase())
        : _database(database) {}

    QCoro::Task<ScrapeOutcome> scrape(std::optional<QString> apiKey, QString customInstructions,
                                      tessivo::FieldSchema schema, QString url,
                                      ScrapeOptions options) override;
    QCoro::Task<QList<ScrapeOutcome>> scrapeMultiple(std::optional<QString> apiKey, int concurrency,
                                                     QString customInstructions,
                                                     tessivo::FieldSchema schema, QStringList urls,
                                                     ScrapeOptions options) override;
    QCoro::Task<> scrapeStream(std::optional<QString> apiKey, int concurrency,
                               QString customInstructions, tessivo::FieldSchema schema,
                               tessivo::UrlSource next, ScrapeOptions options,
                               OutcomeCallback onOutcome) override;

    QCoro::Task<QList<ScrapeHistory>> getHistory() override;
    QCoro::Task<StoredList<ScrapeHistory>> listHistory() override;
    QCoro::Task<HistoryPage> listHistoryPage(HistoryQuery query) override;
    QCoro::Task<std::optional<ScrapeHistory>> latestHistoryFor(QString url) override;
    QCoro::Task<std::optional<ScrapeHistory>> findHistoryItem(QString id) override;
    QCoro::Task<> saveHistory(ScrapeHistory history) override;
    QCoro::Task<>
    saveHistoryEntries(QList<ScrapeHistory> entries,
                       std::optional<std::chrono::milliseconds> busyWait = std::nullopt) override;
    QCoro::Task<> deleteHistoryItem(QString id) override;
    QCoro::Task<> clearHistory() override;

private:
    // Deletions run on the caller's thread, each one transaction with no await inside; new
    // entries are written on the writer thread and listing reads on the reader thread, each
    // through a connection of its own.
    static HistoryPage readPage(const ListDatabase& database, const HistoryQuery& query,
                                qsizetype limit);

    ListDatabase _database;
    ReaderThread _reader;
    ReaderThread _writer;
};

} // namespace veltrane
