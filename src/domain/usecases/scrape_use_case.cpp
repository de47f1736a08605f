#include "domain/usecases/scrape_use_case.h"

#include "domain/usecases/history_not_recorded_exception.h"

namespace veltrane {

namespace {

// The store's own words, without the "Exception: " of its text form.
QString causeText(const std::exception& error) {
    if (const auto* plain = dynamic_cast<const tessivo::PlainException*>(&error))
        return plain->message();
    return tessivo::errorText(error);
}

} // namespace

ScrapeUseCase::ScrapeUseCase(std::shared_ptr<ScraperRepository> scraper,
                             std::shared_ptr<SettingsRepository> settings)
    : _scraper(std::move(scraper))
    , _settings(std::move(settings)) {}

QCoro::Task<QList<ScrapeHistory>>
ScrapeUseCase::call(int concurrency, QString customInstructions, tessivo::FieldSchema schema,
                    QStringList urls, bool useJavaScript,
                    ScraperRepository::ProgressCallback onProgress) {
    const auto apiKey = co_await _settings->getApiKey();
    QList<ScrapeHistory> records;
    if (urls.size() == 1) {
        const QString result = co_await _scraper->scrape(apiKey, customInstructions, schema,
                                                         urls.first(), useJavaScript);
        records.append(ScrapeHistory(urls.first(), schema, customInstructions, result));
        co_await record(records);
        co_return records;
    }
    // The batch form has no JavaScript switch: every URL starts with a plain fetch.
    const QStringList results = co_await _scraper->scrapeMultiple(
        apiKey, concurrency, customInstructions, schema, urls, std::move(onProgress));
    for (qsizetype i = 0; i < urls.size() && i < results.size(); ++i)
        records.append(ScrapeHistory(urls[i], schema, customInstructions, results[i]));
    co_await record(records);
    co_return records;
}

QCoro::Task<> ScrapeUseCase::record(const QList<ScrapeHistory>& records) {
    // One write for the run, last URL first: the order one save per URL in URL order gave.
    QList<ScrapeHistory> newestFirst(records.crbegin(), records.crend());
    try {
        co_await _scraper->saveHistoryEntries(std::move(newestFirst));
    } catch (const std::exception& error) {
        throw HistoryNotRecordedException(records, causeText(error));
    }
}

} // namespace veltrane
