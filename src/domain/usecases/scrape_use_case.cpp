#include "domain/usecases/scrape_use_case.h"

#include "domain/usecases/history_not_recorded_exception.h"
#include <tessivo/exceptions.h>

#include <QLocale>

namespace veltrane {

namespace {

QString counted(qint64 count, const QString& one, const QString& many) {
    return QLocale(QLocale::English).toString(count) + u' ' + (count == 1 ? one : many);
}

// The store's own words, without the "Exception: " of its text form.
QString causeText(const std::exception& error) {
    if (const auto* plain = dynamic_cast<const tessivo::PlainException*>(&error))
        return plain->message();
    return tessivo::errorText(error);
}

} // namespace

int ScrapeRun::pagesWithData() const {
    int count = 0;
    for (const auto& record : records)
        count += record.resultData() != u"null";
    return count;
}

qint64 ScrapeRun::promptTokens() const {
    qint64 sum = 0;
    for (const auto& usage : tokenUsages)
        sum += usage ? usage->promptTokens : 0;
    return sum;
}

qint64 ScrapeRun::responseTokens() const {
    qint64 sum = 0;
    for (const auto& usage : tokenUsages)
        sum += usage ? usage->responseTokens : 0;
    return sum;
}

QString ScrapeRun::usageSummary() const {
    const QLocale english(QLocale::English);
    const QString pages =
        stopped && requested > records.size()
            ? QStringLiteral("%1 of %2 done, %3 stopped")
                  .arg(english.toString(records.size()),
                       counted(requested, QStringLiteral("page"), QStringLiteral("pages")),
                       english.toString(requested - records.size()))
            : counted(records.size(), QStringLiteral("page"), QStringLiteral("pages"));
    return pages +
           QStringLiteral(", %1 with data, ")
               .arg(QLocale(QLocale::English).toString(pagesWithData())) +
           counted(promptTokens(), QStringLiteral("prompt token"),
                   QStringLiteral("prompt tokens")) +
           QStringLiteral(", ") +
           counted(responseTokens(), QStringLiteral("response token"),
                   QStringLiteral("response tokens"));
}

ScrapeUseCase::ScrapeUseCase(std::shared_ptr<ScraperRepository> scraper,
                             std::shared_ptr<SettingsRepository> settings)
    : _scraper(std::move(scraper))
    , _settings(std::move(settings)) {}

QCoro::Task<ScrapeRun> ScrapeUseCase::run(int concurrency, QString customInstructions,
                                          tessivo::FieldSchema schema, QStringList urls,
                                          Options options) {
    const tessivo::StopToken stop = options.stop;
    std::optional<QString> apiKey;
    try {
        apiKey = co_await _settings->getApiKey();
    } catch (...) {
        if (!stop.isStopped())
            throw;
    }
    // Stopped while the credential store kept us waiting: nothing ran, nothing to record.
    if (stop.isStopped()) {
        ScrapeRun stopped;
        stopped.stopped = true;
        stopped.requested = urls.size();
        co_return stopped;
    }
    QList<ScraperRepository::ScrapeOutcome> outcomes;
    try {
        if (urls.size() == 1)
            outcomes.append(co_await _scraper->scrape(apiKey, customInstructions, schema,
                                                      urls.first(), std::move(options)));
        else
            outcomes = co_await _scraper->scrapeMultiple(apiKey, concurrency, customInstructions,
                                                         schema, urls, std::move(options));
    } catch (const tessivo::RunStoppedError&) {
        // The one URL did not finish: nothing to record.
    }
    ScrapeRun run;
    run.stopped = stop.isStopped();
    run.requested = urls.size();
    for (const auto& outcome : outcomes) {
        run.records.append(
            ScrapeHistory(outcome.url, schema, customInstructions, outcome.resultText)
                .withErrorMessage(outcome.error));
        run.tokenUsages.append(outcome.tokenUsage);
    }
    if (!run.records.isEmpty())
        co_await record(run);
    co_return run;
}

QCoro::Task<QList<ScrapeHistory>>
ScrapeUseCase::call(int concurrency, QString customInstructions, tessivo::FieldSchema schema,
                    QStringList urls, bool useJavaScript,
                    ScraperRepository::ProgressCallback onProgress) {
    Options options;
    options.useJavaScript = useJavaScript;
    options.onProgress = std::move(onProgress);
    const ScrapeRun done = co_await run(concurrency, std::move(customInstructions),
                                        std::move(schema), std::move(urls), std::move(options));
    co_return done.records;
}

QCoro::Task<> ScrapeUseCase::record(const ScrapeRun& run) {
    // One write for the run, last URL first: the order one save per URL in URL order gave.
    QList<ScrapeHistory> newestFirst(run.records.crbegin(), run.records.crend());
    try {
        co_await _scraper->saveHistoryEntries(std::move(newestFirst));
    } catch (const std::exception& error) {
        throw HistoryNotRecordedException(run.records, run.tokenUsages, causeText(error));
    }
}

} // namespace veltrane
