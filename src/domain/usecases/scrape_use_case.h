#pragma once

#include "domain/repositories/scraper_repository.h"
#include "domain/repositories/settings_repository.h"

#include <memory>

namespace veltrane {

// What one run gave: the new records in URL order, with the model's token usage of each.
struct ScrapeRun {
    QList<ScrapeHistory> records;
    QList<std::optional<tessivo::TokenUsage>> tokenUsages; // one per record
    bool stopped = false;    // then the records are those of the URLs that had finished
    qsizetype requested = 0; // the URLs the run was given

    int pagesWithData() const;
    qint64 promptTokens() const;
    qint64 responseTokens() const;
    // "12 pages, 11 with data, 84,312 prompt tokens, 1,904 response tokens"; after a stop
    // that left pages unfinished, "2 of 3 pages done, 1 stopped, 2 with data, …"
    QString usageSummary() const;
};

// Runs an extraction with the saved API key and records one history entry per URL.
class ScrapeUseCase {
public:
    using Options = ScraperRepository::ScrapeOptions;

    ScrapeUseCase(std::shared_ptr<ScraperRepository> scraper,
                  std::shared_ptr<SettingsRepository> settings);

    // The new records in URL order. They are saved at the front in one write, last URL
    // first, as if each had been saved in turn. Stopping options.stop ends the run early: only
    // the URLs that had finished are recorded. When the records cannot be saved,
    // HistoryNotRecordedException carries them.
    QCoro::Task<ScrapeRun> run(int concurrency, QString customInstructions,
                               tessivo::FieldSchema schema, QStringList urls, Options options);

    // The records alone.
    QCoro::Task<QList<ScrapeHistory>> call(int concurrency, QString customInstructions,
                                           tessivo::FieldSchema schema, QStringList urls,
                                           bool useJavaScript,
                                           ScraperRepository::ProgressCallback onProgress = {});

private:
    QCoro::Task<> record(const ScrapeRun& run);

    std::shared_ptr<ScraperRepository> _scraper;
    std::shared_ptr<SettingsRepository> _settings;
};

} // namespace veltrane
