#pragma once

#include "domain/entities/scrape_history.h"
#include "domain/entities/stored_list.h"
#include <tessivo/field_schema.h>
#include <tessivo/options.h>
#include <tessivo/scraping_result.h>
#include <tessivo/stop_token.h>
#include <tessivo/tessivo.h>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace veltrane {

// Extraction through the engine, and the extraction history.
class ScraperRepository {
public:
    // Called with the URLs done so far and the total as a batch advances.
    using ProgressCallback = std::function<void(int done, int total)>;

    // The user's choices for a run beyond its URLs, schema and instructions.
    struct ScrapeOptions {
        bool useJavaScript = false;
        bool leanPageText = false;
        // Each page holds many records of the schema's shape: its result text is their array.
        bool listMode = false;
        // In list mode, the next pages of each URL's listing read after it; 0 none.
        int followNext = 0;
        ProgressCallback onProgress; // follows a batch
        // A steady pace of model requests; 0 means none.
        int requestsPerMinute = 0;
        // Told of each wait before a model request is tried again.
        tessivo::RetryWaitCallback onRetryWait;
        // Stopping it ends the run; only the URLs that had finished come back.
        tessivo::StopToken stop;
    };

    // What one URL gave.
    struct ScrapeOutcome {
        QString url;
        // The compact JSON text of the URL's extracted data, or "null" when it failed.
        QString resultText;
        // Absent for a cache hit or a failure before the model answered.
        std::optional<tessivo::TokenUsage> tokenUsage;
        // Why it gave no data, in one line (failureReason); absent on success.
        std::optional<QString> error;
        // How a list of records was read: requests, parts lost, pages followed.
        std::optional<tessivo::ListingReport> listing;
    };

    // Which history entries a page holds: those matching search (case-insensitive, in the URL,
    // the instructions or a field name; empty matches all), at most limit of them, after the
    // cursor of the page before.
    struct HistoryQuery {
        QString search;
        int limit = 50;
        std::optional<HistoryCursor> after;
    };

    // A page of the history, newest first, and where the next one starts (absent at the end).
    struct HistoryPage {
        QList<ScrapeHistory> records;
        // Entries that could not be read: those met on this page, and on the first page also
        // every one stored unreadable.
        int skipped = 0;
        std::optional<HistoryCursor> next;
    };

    virtual ~ScraperRepository() = default;

    virtual QCoro::Task<ScrapeOutcome> scrape(std::optional<QString> apiKey,
                                              QString customInstructions,
                                              tessivo::FieldSchema schema, QString url,
                                              ScrapeOptions options) = 0;
    // One outcome per URL, in the order of urls (per finished URL when stopped).
    virtual QCoro::Task<QList<ScrapeOutcome>>
    scrapeMultiple(std::optional<QString> apiKey, int concurrency, QString customInstructions,
                   tessivo::FieldSchema schema, QStringList urls, ScrapeOptions options) = 0;

    // One URL's outcome of a streamed run, with its place in the order the run took the URLs.
    using OutcomeCallback = std::function<void(qsizetype place, ScrapeOutcome outcome)>;
    // Extracts each URL that next yields, at most concurrency at once, handing each outcome to
    // onOutcome as it finishes; only the URLs in progress are held. A URL that is not valid
    // fails alone.
    virtual QCoro::Task<> scrapeStream(std::optional<QString> apiKey, int concurrency,
                                       QString customInstructions, tessivo::FieldSchema schema,
                                       tessivo::UrlSource next, ScrapeOptions options,
                                       OutcomeCallback onOutcome) = 0;

    // Newest timestamp first; entries that cannot be read are left out.
    virtual QCoro::Task<QList<ScrapeHistory>> getHistory() = 0;
    // The same, with the number of entries left out.
    virtual QCoro::Task<StoredList<ScrapeHistory>> listHistory() = 0;
    virtual QCoro::Task<HistoryPage> listHistoryPage(HistoryQuery query) = 0;
    // The newest readable entry of the URL, if there is one.
    virtual QCoro::Task<std::optional<ScrapeHistory>> latestHistoryFor(QString url) = 0;
    // The entry with the given id, if one is stored.
    virtual QCoro::Task<std::optional<ScrapeHistory>> findHistoryItem(QString id) = 0;
    // Puts the entry at the front of the stored history, whatever its timestamp; the stored
    // entries are kept as they are, readable or not.
    virtual QCoro::Task<> saveHistory(ScrapeHistory history) = 0;
    // Puts the entries at the front in one write, the first of them first, waiting for
    // another process's change at most busyWait (absent: the store's own wait) before it
    // fails with StoreBusyException. The write keeps off the caller's thread, so a busy store
    // holds up the writer alone.
    virtual QCoro::Task<>
    saveHistoryEntries(QList<ScrapeHistory> entries,
                       std::optional<std::chrono::milliseconds> busyWait = std::nullopt) = 0;
    // Entries that cannot be read stay stored.
    virtual QCoro::Task<> deleteHistoryItem(QString id) = 0;
    virtual QCoro::Task<> clearHistory() = 0;
};

} // namespace veltrane
