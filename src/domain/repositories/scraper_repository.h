#pragma once

#include "domain/entities/scrape_history.h"
#include "domain/entities/stored_list.h"
#include <tessivo/field_schema.h>
#include <tessivo/options.h>
#include <tessivo/scraping_result.h>
#include <tessivo/stop_token.h>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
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

    // Newest timestamp first; entries that cannot be read are left out.
    virtual QCoro::Task<QList<ScrapeHistory>> getHistory() = 0;
    // The same, with the number of entries left out.
    virtual QCoro::Task<StoredList<ScrapeHistory>> listHistory() = 0;
    // Puts the entry at the front of the stored history, whatever its timestamp; the stored
    // entries are kept as they are, readable or not.
    virtual QCoro::Task<> saveHistory(ScrapeHistory history) = 0;
    // Puts the entries at the front in one write, the first of them first.
    virtual QCoro::Task<> saveHistoryEntries(QList<ScrapeHistory> entries) = 0;
    // Entries that cannot be read stay stored.
    virtual QCoro::Task<> deleteHistoryItem(QString id) = 0;
    virtual QCoro::Task<> clearHistory() = 0;
};

} // namespace veltrane
