#pragma once

#include "data/repositories/preferences_store.h"
#include "data/repositories/reader_thread.h"
#include "domain/repositories/scraper_repository.h"

namespace veltrane {

// Runs each extraction through a fresh engine facade, and keeps the history as compact JSON
// texts under "scrape_history", newest first.
class ScraperRepositoryImpl : public ScraperRepository {
public:

    QCoro::Task<ScrapeOutcome> scrape(std::optional<QString> apiKey, QString customInstructions,
                                      tessivo::FieldSchema schema, QString url,
                                      ScrapeOptions options) override;
    QCoro::Task<QList<ScrapeOutcome>> scrapeMultiple(std::optional<QString> apiKey, int concurrency,
                                                     QString customInstructions,
                                                     tessivo::FieldSchema schema, QStringList urls,
                                                     ScrapeOptions options) override;

    QCoro::Task<QList<ScrapeHistory>> getHistory() override;
    QCoro::Task<StoredList<ScrapeHistory>> listHistory() override;
    QCoro::Task<> saveHistory(ScrapeHistory history) override;
    QCoro::Task<> saveHistoryEntries(QList<ScrapeHistory> entries) override;
    QCoro::Task<> deleteHistoryItem(QString id) override;
    QCoro::Task<> clearHistory() override;

private:
    // Each change reads, edits and writes the list with no await in between, so two changes
    // started together cannot lose one another. Listing reads on the reader thread.
    QCoro::Task<StoredList<ScrapeHistory>> readHistory();

    PreferencesStore _preferences;
    ReaderThread _reader;
};

} // namespace veltrane
