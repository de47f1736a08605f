#pragma once

#include "domain/repositories/scraper_repository.h"
#include "domain/repositories/settings_repository.h"

#include <memory>

namespace veltrane {

// Runs an extraction with the saved API key and records one history entry per URL.
class ScrapeUseCase {
public:
    ScrapeUseCase(std::shared_ptr<ScraperRepository> scraper,
                  std::shared_ptr<SettingsRepository> settings);

    // The new records in URL order. They are saved at the front in one write, last URL
    // first, as if each had been saved in turn. onProgress follows a batch.
    // When the records cannot be saved, HistoryNotRecordedException carries them.
    QCoro::Task<QList<ScrapeHistory>> call(int concurrency, QString customInstructions,
                                           tessivo::FieldSchema schema, QStringList urls,
                                           bool useJavaScript,
                                           ScraperRepository::ProgressCallback onProgress = {});

private:
    QCoro::Task<> record(const QList<ScrapeHistory>& records);

    std::shared_ptr<ScraperRepository> _scraper;
    std::shared_ptr<SettingsRepository> _settings;
};

} // namespace veltrane
