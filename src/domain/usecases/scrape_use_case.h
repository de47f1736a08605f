#pragma once

#include "domain/repositories/scraper_repository.h"
#include "domain/repositories/settings_repository.h"
#include "domain/usecases/history_chunk_writer.h"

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

// What a run's lists took: the listing pages read and the model requests made.
struct ListingTally {
    qint64 pages = 0;
    qint64 requests = 0;
    // Some page took more than one request or was followed by its next pages.
    bool partWays = false;

    void add(const std::optional<tessivo::ListingReport>& listing);
    // "8 listing pages read, 9 model requests"; empty while pages and requests do not part
    // ways, as the page count already says it.
    QString text() const;
};

// What a streamed run gave, counted as it went: it keeps no records.
struct StreamedRun {
    qint64 pages = 0;
    qint64 pagesWithData = 0;
    qint64 promptTokens = 0;
    qint64 responseTokens = 0;
    qint64 skipped = 0; // URLs whose latest entry already had data for the schema
    ListingTally listings;
    bool stopped = false;
    // The history stayed unwritable, so the run took no further URL.
    bool historyGaveUp = false;
    // Why the run ended before its last URL, if it did: output or input that failed, or a
    // failure before any URL started (no API key).
    std::exception_ptr failure;
    // A HistoryNotRecordedException when some entries could not be recorded.
    std::exception_ptr notRecorded;

    // requested: the URLs the run was given, when known; after a stop the summary then
    // says how many were left, as ScrapeRun's does.
    QString usageSummary(std::optional<qint64> requested = std::nullopt) const;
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

    // Told of each URL of a streamed run as it finishes or is skipped, with its place in the
    // order of the URLs (from 0).
    struct StreamCallbacks {
        std::function<void(qsizetype index, const ScrapeHistory& record)> onRecord;
        std::function<void(qsizetype index, const QString& url)> onSkipped;
        // The history could not be written, in the store's words: told once per run of
        // failures, while the writes are tried again.
        std::function<void(const QString& cause)> onHistoryTrouble;
    };

    // Extracts every URL that urls yields, at most concurrency at once, and records each as it
    // finishes, a chunk of entries per write (HistoryChunkWriter). Only the URLs in progress
    // are held. With skipDone, a URL whose latest entry has data for the same fields (names
    // and types, in order) is skipped. Stopping options.stop starts no further URL; what
    // finished is recorded. A failure of onRecord (output that cannot be written) or of urls,
    // or a history that stays unwritable, starts no further URL. Failures come back in the
    // run, beside its counts, never raised.
    QCoro::Task<StreamedRun> stream(int concurrency, QString customInstructions,
                                    tessivo::FieldSchema schema, tessivo::UrlSource urls,
                                    Options options, bool skipDone, StreamCallbacks callbacks,
                                    HistoryChunkWriter::Settings writing = {});

    // Whether the two schemas ask for the same fields: names and types in order, the types
    // in any letter case as the engine reads them.
    static bool sameFields(const tessivo::FieldSchema& a, const tessivo::FieldSchema& b);

private:
    QCoro::Task<> record(const ScrapeRun& run);
    QCoro::Task<std::optional<QString>> apiKeyUnlessStopped(const tessivo::StopToken& stop);

    std::shared_ptr<ScraperRepository> _scraper;
    std::shared_ptr<SettingsRepository> _settings;
};

} // namespace veltrane
