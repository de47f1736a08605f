/*
 * Runs extractions through the scraper repository and records their outcomes, failed ones
 * included, in the history. A run over a fixed list collects all outcomes and saves them in one
 * write at the end; a streamed run pulls URLs one by one, may skip those already done, and saves
 * in chunks as outcomes arrive. Both fetch the API key first and look at the stop token again
 * afterwards. The summaries turn a run's counts into one line of text.
 */
#include "domain/usecases/scrape_use_case.h"

#include "domain/usecases/history_not_recorded_exception.h"
#include <tessivo/exceptions.h>

#include <QHash>
#include <QLocale>

namespace veltrane {

namespace {

// Digits are grouped the English way whatever the user's locale, to match the English words: 84312
// gives "84,312". Only 1 takes the singular, so 0 reads "0 pages".
QString counted(qint64 count, const QString& one, const QString& many) {
    return QLocale(QLocale::English).toString(count) + u' ' + (count == 1 ? one : many);
}

// "12 pages, 11 with data, 84,312 prompt tokens, 1,904 response tokens", with the lists'
// figures after "with data" when they say more. `requested` above `pages` means a stop left
// the rest unasked.
QString usageSummaryOf(qint64 pages, qint64 requested, qint64 withData, qint64 promptTokens,
                       qint64 responseTokens, const ListingTally& listings) {
    const QLocale english(QLocale::English);
    // With 4 pages of 10 requested this gives "4 of 10 pages done, 6 stopped".
    const QString done =
        requested > pages
            ? QStringLiteral("%1 of %2 done, %3 stopped")
                  .arg(english.toString(pages),
                       counted(requested, QStringLiteral("page"), QStringLiteral("pages")),
                       english.toString(requested - pages))
            : counted(pages, QStringLiteral("page"), QStringLiteral("pages"));
    const QString listed = listings.text();
    return done + QStringLiteral(", %1 with data, ").arg(english.toString(withData)) +
           (listed.isEmpty() ? QString() : listed + QStringLiteral(", ")) +
           counted(promptTokens, QStringLiteral("prompt token"), QStringLiteral("prompt tokens")) +
           QStringLiteral(", ") +
           counted(responseTokens, QStringLiteral("response token"),
                   QStringLiteral("response tokens"));
}

} // namespace

// A report without pages still counts as one page read. A report with 3 pages and 5 requests adds
// 3 and 5 and sets partWays, which then stays set for the whole tally.
void ListingTally::add(const std::optional<tessivo::ListingReport>& listing) {
    if (!listing)
        return;
    pages += std::max<qsizetype>(listing->pages.size(), 1);
    requests += listing->requests;
    partWays = partWays || listing->requests > 1 || listing->pages.size() > 1;
}

// Empty while each list took at most one page and one request, as the figures would then add
// nothing to the page count.
QString ListingTally::text() const {
    if (!partWays)
        return {};
    return counted(pages, QStringLiteral("listing page read"),
                   QStringLiteral("listing pages read")) +
           QStringLiteral(", ") +
           counted(requests, QStringLiteral("model request"), QStringLiteral("model requests"));
}

// Skipped URLs were never asked for, so they leave the total: 100 requested, 20 skipped and 50
// done give "50 of 80 pages done, 30 stopped". The maximum keeps the total from falling below the
// pages done. Without a stop or a known total, only the pages done are named.
QString StreamedRun::usageSummary(std::optional<qint64> requested) const {
    const qint64 asked = stopped && requested ? std::max(*requested - skipped, pages) : pages;
    return usageSummaryOf(pages, asked, pagesWithData, promptTokens, responseTokens, listings);
}

int ScrapeRun::pagesWithData() const {
    int count = 0;
    for (const auto& record : records)
        count += record.hasData();
    return count;
}

// A record without usage, such as a cache hit, adds 0.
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

// The requested count matters only after a stop; otherwise the records stand for the whole run.
QString ScrapeRun::usageSummary() const {
    ListingTally listings;
    for (const auto& record : records)
        listings.add(record.listing());
    return usageSummaryOf(records.size(), stopped ? requested : records.size(), pagesWithData(),
                          promptTokens(), responseTokens(), listings);
}

ScrapeUseCase::ScrapeUseCase(std::shared_ptr<ScraperRepository> scraper,
                             std::shared_ptr<SettingsRepository> settings)
    : _scraper(std::move(scraper))
    , _settings(std::move(settings)) {}

namespace {
// What an entry keeps of its run's options, so "Run again" reads the page the same way.
ScrapeHistory::RunSettings runSettingsOf(const ScrapeUseCase::Options& options) {
    // The count of next pages has a meaning only in list mode, so other runs store 0.
    return {options.listMode, options.useJavaScript, options.leanPageText,
            options.listMode ? options.followNext : 0};
}
} // namespace

// Errors other than a stop leave through the task, including a failed history write, which carries
// the records with it.
QCoro::Task<ScrapeRun> ScrapeUseCase::run(int concurrency, QString customInstructions,
                                          tessivo::FieldSchema schema, QStringList urls,
                                          Options options) {
    // Copied because options is moved into the repository call, while the token is still needed
    // afterwards.
    const tessivo::StopToken stop = options.stop;
    const std::optional<QString> apiKey = co_await apiKeyUnlessStopped(stop);
    // Stopped while the credential store kept us waiting: nothing ran, nothing to record.
    if (stop.isStopped()) {
        ScrapeRun stopped;
        stopped.stopped = true;
        stopped.requested = urls.size();
        co_return stopped;
    }
    // Taken before options is moved away.
    const auto settings = runSettingsOf(options);
    QList<ScraperRepository::ScrapeOutcome> outcomes;
    try {
        // A single URL reports a stop by throwing, while several return the outcomes that
        // finished. An empty list also takes the second way.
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
    // Records and token usages are appended together, so the same index in both belongs to the
    // same URL.
    for (const auto& outcome : outcomes) {
        run.records.append(
            ScrapeHistory(outcome.url, schema, customInstructions, outcome.resultText)
                .withErrorMessage(outcome.error)
                .withRunSettings(settings)
                .withListing(outcome.listing));
        run.tokenUsages.append(outcome.tokenUsage);
    }
    if (!run.records.isEmpty())
        co_await record(run);
    co_return run;
}

// Gives only the records; callers that need usage or the stop state use run instead.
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
        // The exception gets the records in the run's order, not the reversed order of the write,
        // together with their usages.
        throw HistoryNotRecordedException(run.records, run.tokenUsages, causeText(error));
    }
}

// Fields must agree in order as well as in name. Names are compared exactly, types without regard
// to case or surrounding spaces, so " String " equals "string".
bool ScrapeUseCase::sameFields(const tessivo::FieldSchema& a, const tessivo::FieldSchema& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto& [nameA, typeA] = a.entries()[i];
        const auto& [nameB, typeB] = b.entries()[i];
        if (nameA != nameB || typeA.trimmed().toLower() != typeB.trimmed().toLower())
            return false;
    }
    return true;
}

// Once stopped, a failing credential store no longer matters and an absent key comes back. Absent
// can also mean that none is saved, so callers must check the stop token before going on.
QCoro::Task<std::optional<QString>>
ScrapeUseCase::apiKeyUnlessStopped(const tessivo::StopToken& stop) {
    std::optional<QString> apiKey;
    try {
        apiKey = co_await _settings->getApiKey();
    } catch (...) {
        if (!stop.isStopped())
            throw;
    }
    co_return apiKey;
}

// Failures of the key lookup, the extraction and the last history write are kept in the returned
// run rather than thrown, so the counts gathered so far still reach the caller.
QCoro::Task<StreamedRun> ScrapeUseCase::stream(int concurrency, QString customInstructions,
                                               tessivo::FieldSchema schema, tessivo::UrlSource urls,
                                               Options options, bool skipDone,
                                               StreamCallbacks callbacks,
                                               HistoryChunkWriter::Settings writing) {
    const tessivo::StopToken stop = options.stop;
    StreamedRun run;
    std::optional<QString> apiKey;
    try {
        apiKey = co_await apiKeyUnlessStopped(stop);
    } catch (...) {
        run.failure = std::current_exception();
        co_return run;
    }
    // Stopped while the credential store kept us waiting: nothing ran, nothing to record.
    if (stop.isStopped()) {
        run.stopped = true;
        co_return run;
    }

    // The source and outcome callbacks below refer to this and other locals, which stay alive
    // because the stream is awaited before this coroutine returns.
    HistoryChunkWriter history(*_scraper, writing, callbacks.onHistoryTrouble);
    const auto settings = runSettingsOf(options);
    // The engine numbers the URLs it takes; skipped ones never reach it, so each URL in
    // progress remembers its place in the input.
    QHash<qsizetype, qsizetype> inputIndexOf;
    // With inputs 0 to 3 and input 1 skipped, read reaches 4 but handedOut only 3, and the places
    // 0, 1, 2 map to inputs 0, 2, 3.
    qsizetype read = 0;
    qsizetype handedOut = 0;
    tessivo::UrlSource next = [&]() -> QCoro::Task<std::optional<QString>> {
        for (;;) {
            // What finishes must be recorded somewhere: while the store takes nothing, the
            // run ends with what it has rather than hold every result in memory.
            if (history.givenUp()) {
                run.historyGaveUp = true;
                co_return std::nullopt;
            }
            // Pulled only after the give-up check, so no URL is taken from the source and then
            // dropped.
            std::optional<QString> url = co_await urls();
            if (!url)
                co_return std::nullopt;
            const qsizetype index = read++;
            if (skipDone) {
                const auto latest = co_await _scraper->latestHistoryFor(url->trimmed());
                // Only the newest entry decides: if it failed or used other fields, the URL is
                // read again even when an older entry has data.
                if (latest && latest->hasData() && sameFields(latest->schema(), schema)) {
                    ++run.skipped;
                    if (callbacks.onSkipped)
                        callbacks.onSkipped(index, *url);
                    continue;
                }
            }
            // Stored before the URL is handed over, so its outcome finds its input index.
            inputIndexOf.insert(handedOut++, index);
            co_return url;
        }
    };
    auto onOutcome = [&](qsizetype place, ScraperRepository::ScrapeOutcome outcome) {
        ScrapeHistory record =
            ScrapeHistory(outcome.url, schema, customInstructions, outcome.resultText)
                .withErrorMessage(outcome.error)
                .withRunSettings(settings)
                .withListing(outcome.listing);
        ++run.pages;
        run.listings.add(outcome.listing);
        run.pagesWithData += record.hasData();
        if (outcome.tokenUsage) {
            run.promptTokens += outcome.tokenUsage->promptTokens;
            run.responseTokens += outcome.tokenUsage->responseTokens;
        }
        // Recorded before it is shown, so output that fails loses nothing.
        history.add(record);
        // Taking the index also removes it, so the map holds only URLs still in progress.
        if (callbacks.onRecord)
            callbacks.onRecord(inputIndexOf.take(place), record);
    };

    try {
        co_await _scraper->scrapeStream(apiKey, concurrency, customInstructions, schema,
                                        std::move(next), std::move(options), onOutcome);
    } catch (...) {
        // Kept rather than rethrown at once, because the history must still be finished below.
        run.failure = std::current_exception();
    }
    // Read after the stream has ended, so a stop during it counts; it also makes the last write
    // wait only briefly for a busy store.
    run.stopped = stop.isStopped();
    // What finished is recorded whatever ended the run.
    try {
        co_await history.finish(run.stopped);
    } catch (const HistoryNotRecordedException&) {
        run.notRecorded = std::current_exception();
    }
    co_return run;
}

} // namespace veltrane
