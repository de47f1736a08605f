#include "data/repositories/scraper_repository_impl.h"

#include "data/models/scrape_history_model.h"
#include "data/repositories/stored_records.h"
#include "domain/entities/failure_reason.h"
#include <tessivo/exceptions.h>
#include <tessivo/tessivo.h>

#include <exception>
#include <optional>

namespace veltrane {

namespace {

const QString historyKey = QStringLiteral("scrape_history");

const QString& requireApiKey(const std::optional<QString>& apiKey) {
    if (!apiKey || apiKey->isEmpty())
        throw tessivo::PlainException(QStringLiteral("API Key is missing"));
    return *apiKey;
}

ScraperRepository::ScrapeOutcome outcomeOf(const tessivo::ScrapingResult& result,
                                           const QString& apiKey) {
    std::optional<QString> error;
    if (!result.data())
        error = failureReason(result.error().value_or(QStringLiteral("No data")), apiKey);
    return {result.url(),
            result.data() ? tessivo::compactJson(*result.data()) : QStringLiteral("null"),
            result.tokenUsage(), std::move(error)};
}

tessivo::TessivoOptions engineOptions(const ScraperRepository::ScrapeOptions& options) {
    tessivo::TessivoOptions engine;
    engine.leanPageText = options.leanPageText;
    engine.stop = options.stop;
    engine.requestsPerMinute = options.requestsPerMinute;
    engine.onRetryWait = options.onRetryWait;
    return engine;
}

// Runs `work` on `engine`, then ends its browser without freezing the window, on every path.
template <typename T> QCoro::Task<T> closingAfter(tessivo::Tessivo& engine, QCoro::Task<T> work) {
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await engine.close();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*value);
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
    for (const auto& result : results)
        outcomes.append(outcomeOf(result, key));
    co_return outcomes;
}

QCoro::Task<StoredList<ScrapeHistory>> ScraperRepositoryImpl::readHistory() {
    // A copy of the store: it opens its own settings for every call, so it reads on any thread.
    return _reader.run([preferences = _preferences] {
        auto history = stored_records::decode<ScrapeHistory>(preferences.readList(historyKey),
                                                             historyKey, readModel);
        stored_records::sortNewestFirst(history.records, &ScrapeHistory::timestamp);
        return history;
    });
}

QCoro::Task<QList<ScrapeHistory>> ScraperRepositoryImpl::getHistory() {
    co_return (co_await readHistory()).records;
}

QCoro::Task<StoredList<ScrapeHistory>> ScraperRepositoryImpl::listHistory() {
    return readHistory();
}

QCoro::Task<> ScraperRepositoryImpl::saveHistory(ScrapeHistory history) {
    return saveHistoryEntries({std::move(history)});
}

QCoro::Task<> ScraperRepositoryImpl::saveHistoryEntries(QList<ScrapeHistory> entries) {
    // The stored texts are kept as they are: a save never depends on reading the others.
    QStringList texts;
    texts.reserve(entries.size());
    for (const ScrapeHistory& entry : entries)
        texts << stored_records::encode(entry, [](const ScrapeHistory& history) {
            return ScrapeHistoryModel::fromEntity(history).toJson();
        });
    _preferences.changeList(historyKey, [&](const QStringList& stored) { return texts + stored; });
    co_return;
}

QCoro::Task<> ScraperRepositoryImpl::deleteHistoryItem(QString id) {
    _preferences.changeList(historyKey, [&](const QStringList& stored) {
        return stored_records::withoutMatching<ScrapeHistory>(
            stored, historyKey, readModel,
            [&](const ScrapeHistory& entry) { return entry.id() == id; });
    });
    co_return;
}

QCoro::Task<> ScraperRepositoryImpl::clearHistory() {
    _preferences.remove(historyKey);
    co_return;
}

} // namespace veltrane
