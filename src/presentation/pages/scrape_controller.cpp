/*
 * Takes the page's URLs through one streamed extraction and reports the outcome by signals and
 * properties. handleScrapeAsync checks the input, stores the request and each page's line, and
 * empties the result; retryFailedAsync instead picks the failed records of the result that is
 * there. Both hand over to runExtraction, which reads the stored request, so the request must be
 * set before it is called. Records reach the result through callbacks during the run, while the
 * closing messages are gathered and sent after the loading flag has dropped. The run may outlive
 * the controller, so members are touched only behind a check of self once it has begun waiting.
 */
#include "presentation/pages/scrape_controller.h"

#include <QLocale>
#include <tessivo/schema_limits.h>

#include "domain/entities/follow_next.h"
#include "domain/repositories/settings_repository.h"
#include "domain/usecases/history_not_recorded_exception.h"
#include "presentation/providers/record_values.h"
#include <tessivo/exceptions.h>
#include <tessivo/json_text.h>

#include <QPointer>
#include <algorithm>
#include <numeric>

namespace veltrane {

// Dereferences the instance, so AppState::setInstance must have been given a live state before QML
// creates a controller.
ScrapeController::ScrapeController(QObject* parent)
    : ScrapeController(*AppState::instance(), parent) {}

ScrapeController::ScrapeController(AppState& state, QObject* parent)
    : QObject(parent)
    , _state(state) {}

QCoro::QmlTask ScrapeController::handleScrape(const QStringList& urls, const QVariantList& schema,
                                              const QString& customInstructions, bool useJavaScript,
                                              int concurrency, bool leanPageText, bool listMode,
                                              int followNext) {
    return handleScrapeAsync(urls, record_values::schemaFromPairs(schema), customInstructions,
                             useJavaScript, concurrency, leanPageText, listMode, followNext);
}

QCoro::Task<> ScrapeController::handleScrapeAsync(QStringList urls, tessivo::FieldSchema schema,
                                                  QString customInstructions, bool useJavaScript,
                                                  int concurrency, bool leanPageText, bool listMode,
                                                  int followNext) {
    // A blank line is a line too many, not a page. Each page remembers its line, so that a
    // failure can be marked where it was typed.
    QStringList pages;
    QList<int> lines;
    for (int line = 0; line < urls.size(); ++line) {
        if (urls[line].trimmed().isEmpty())
            continue;
        pages << urls[line];
        lines << line;
    }
    if (pages.isEmpty()) {
        emit message(tr("Please enter at least one URL"));
        co_return;
    }
    if (schema.isEmpty()) {
        emit message(tr("Schema cannot be empty"));
        co_return;
    }
    // The 1,000 in the message is written out by hand, so it has to follow any change of
    // maxSchemaFields.
    if (schema.size() > tessivo::maxSchemaFields) {
        emit message(QStringLiteral("A schema may have at most 1,000 fields, this one has %1")
                         .arg(QLocale(QLocale::English).toString(schema.size())));
        co_return;
    }
    // The values follow the order in which RunRequest declares its fields; two swapped flags would
    // still compile. followNext counts only in list mode: 3 without it is stored as 0, and a
    // negative number becomes 0 with it.
    _lastRun = {schema,
                customInstructions,
                useJavaScript,
                concurrency,
                leanPageText,
                listMode,
                listMode ? std::clamp(followNext, 0, follow_next::maximum) : 0};
    // Kept until the next handleScrape, so a retry can still mark the lines first typed.
    _lineOf = lines;
    _result->clear();
    _result->setFields(schema.names());
    // In a first run each URL's place is its own position: three pages get 0, 1, 2.
    QList<qsizetype> places(pages.size());
    std::iota(places.begin(), places.end(), 0);
    co_await runExtraction(std::move(pages), std::move(places));
}

namespace {

// Wraps a ready value in the task a UrlSource returns. The value is a parameter, so it lives in
// the coroutine's own frame and not in the lambda that called it.
QCoro::Task<std::optional<QString>> given(std::optional<QString> url) {
    co_return url;
}

} // namespace

// Never fails: a failure becomes the "Error: " message. The controller may go with its page
// meanwhile; the run still ends, is recorded, and the flag still drops.
QCoro::Task<> ScrapeController::runExtraction(QStringList urls, QList<qsizetype> places) {
    const RunRequest request = _lastRun;
    ScrapeUseCase::Options options;
    options.useJavaScript = request.useJavaScript;
    options.leanPageText = request.leanPageText;
    options.listMode = request.listMode;
    options.followNext = request.followNext;
    options.requestsPerMinute = _state.requestsPerMinute();
    _stop = options.stop;
    // A copy for after the run, when the options have been moved away and _stop may be gone with
    // the controller.
    const tessivo::StopToken stop = options.stop;
    ScrapingLoadingNotifier* loading = _state.scrapingLoading();
    loading->setLoading(true, _stop);

    QPointer<ScrapeController> self(this);
    // Reading _state goes through this, so the code after the wait uses this local reference.
    AppState& state = _state;
    const qsizetype requested = urls.size();
    setPages(0, requested > 1 ? int(requested) : 0);
    setUsageText(QString());
    setWaitText(QString());
    options.onRetryWait = [self](const tessivo::RetryWait& wait) {
        if (self)
            self->setWaitText(wait.text());
    };

    // The URLs are handed out one at a time; only those in progress are held by the run.
    auto queue = std::make_shared<std::pair<QStringList, qsizetype>>(std::move(urls), 0);
    // The position sits in the shared pair, so copies of the source go on from the same URL. Two
    // URLs give the first, the second, then nullopt on each later call, which ends the run.
    tessivo::UrlSource source = [queue] {
        auto& [list, next] = *queue;
        return given(next < list.size() ? std::optional<QString>(list[next++]) : std::nullopt);
    };
    qsizetype failed = 0;
    QString lastFailure;
    ScrapeUseCase::StreamCallbacks callbacks;
    // failed and lastFailure are captured by reference: they live in this frame, which waits for
    // the stream to end before it reads them.
    callbacks.onRecord = [self, places, requested, &failed,
                          &lastFailure](qsizetype index, const ScrapeHistory& record) {
        if (!record.hasData()) {
            ++failed;
            lastFailure = record.errorMessage().value_or(QStringLiteral("No data"));
        }
        // With the page gone the record is merely counted. Returning quietly matters, as an
        // exception from here would keep further URLs from starting.
        if (!self)
            return;
        // index is the position in this run, place the record's index in the result. If pages 1
        // and 3 of five are retried, places is {1, 3}, so index 1 replaces record 3 and looks up
        // the line of page 3.
        const qsizetype place = places.value(index, index);
        self->_result->add(ResultRecord::fromHistory(record, place));
        self->setPages(self->_pagesDone + 1, requested > 1 ? int(requested) : 0);
        self->setWaitText(QString());
        const int line = int(self->_lineOf.value(place, -1));
        if (line >= 0)
            emit self->lineOutcome(
                line, record.hasData() ? QString()
                                       : record.errorMessage().value_or(QStringLiteral("No data")));
    };
    // Sent at once and not gathered with the others, since the writes are still being tried while
    // the run goes on.
    callbacks.onHistoryTrouble = [self](const QString& cause) {
        if (self)
            emit self->message(QStringLiteral("Error: the results cannot be recorded in the "
                                              "history, trying again: ") +
                               cause);
    };

    QStringList messages;
    StreamedRun done;
    try {
        // Named, not a temporary inside the co_await: g++ 12 may destroy such a temporary
        // twice.
        auto running = state.services().scrapeUseCase().stream(
            request.concurrency, request.customInstructions, request.schema, std::move(source),
            std::move(options), false, std::move(callbacks), windowHistoryWriting());
        done = co_await running;
        // done is already assigned, so its counts survive the throw and the pages that finished
        // are still reported below.
        if (done.failure)
            std::rethrow_exception(done.failure);
    } catch (const MissingApiKeyException& error) {
        messages << tr("Error: %1").arg(error.toString()) + QStringLiteral(". ") +
                        tr("Enter your Gemini API key under Settings.");
    } catch (...) {
        messages << tr("Error: %1").arg(tessivo::errorText(std::current_exception()));
    }
    if (done.historyGaveUp)
        messages << QStringLiteral("The history stayed unwritable, so no further URL was "
                                   "started: make room, then retry");
    // Kept apart from failure, so one run can report both. Rethrowing is how the records and the
    // cause are read from the exception pointer.
    if (done.notRecorded) {
        try {
            std::rethrow_exception(done.notRecorded);
        } catch (const HistoryNotRecordedException& error) {
            const qsizetype count = error.records().size();
            messages << QStringLiteral("Error: %1 %2 could not be recorded in the history: %3")
                            .arg(QLocale(QLocale::English).toString(count),
                                 count == 1 ? QStringLiteral("result") : QStringLiteral("results"),
                                 error.cause());
        }
    }
    // Put in front, so the stop is told before any error gathered above.
    if (stop.isStopped())
        messages.prepend(tr("Extraction stopped"));
    // Without a finished page there is no summary and no history refresh. Otherwise a lone failed
    // page gives its reason, while one failure among three gives "1 of 3 pages failed"; in a retry
    // these numbers cover the retried pages only.
    if (done.pages > 0) {
        if (self) {
            self->setUsageText(done.usageSummary(requested));
            // Reads the whole result, so after a retry it also lists failed pages that a stop kept
            // from running again.
            self->setFailures();
            emit self->resultReady();
        }
        // Each failure names its page and reason in the list; the bar says it at once.
        if (failed == 1 && done.pages == 1)
            messages << QStringLiteral("Error: ") + lastFailure;
        else if (failed > 0)
            messages << QStringLiteral("%1 of %2 pages failed").arg(failed).arg(done.pages);
        // Before the flag drops: a window closing at the end of the run sees its entries.
        co_await state.history()->refreshAsync();
    }
    loading->setLoading(false);
    // All that follows uses members, so the gathered messages go unsaid when the page is gone.
    if (!self)
        co_return;
    setPages(0, 0);
    setWaitText(QString());
    for (const QString& text : std::as_const(messages))
        emit message(text);
}

HistoryWriting ScrapeController::windowHistoryWriting() {
    // Small chunks: a window killed midway keeps all but its last moments.
    HistoryWriting writing;
    writing.chunkSize = 5;
    writing.delay = std::chrono::milliseconds(100);
    return writing;
}

QCoro::Task<> ScrapeController::retryFailedAsync() {
    QStringList urls;
    QList<qsizetype> places;
    // Both lists are complete before the run starts to replace records in this result.
    for (const auto& record : _result->result().records()) {
        if (record->failed()) {
            urls << record->url;
            places << record->index;
        }
    }
    if (urls.isEmpty())
        co_return;
    // The failed rows are replaced in place; the good ones stay.
    co_await runExtraction(std::move(urls), std::move(places));
}

QCoro::Task<QVariant> ScrapeController::browseSchemasAsync() {
    return browse(_state.savedSchemas(), true);
}

QCoro::Task<QVariant> ScrapeController::browseTemplatesAsync() {
    return browse(_state.templates(), false);
}

QCoro::Task<QVariant> ScrapeController::browse(ListNotifier* notifier, bool emptyMeansNothing) {
    QPointer<ScrapeController> self(this);
    // The list may still be loading. The controller can go during this wait, hence the check
    // before anything is emitted.
    co_await notifier->settled();
    if (!self)
        co_return QVariant();
    // An empty list of schemas gives a message and a null value; an empty list of templates comes
    // back as an empty list.
    if (emptyMeansNothing && notifier->count() == 0) {
        emit message(tr("No saved schemas found"));
        co_return QVariant();
    }
    QVariantList items;
    for (int row = 0; row < notifier->count(); ++row)
        items.append(notifier->get(row));
    co_return items;
}

void ScrapeController::setUsageText(const QString& text) {
    if (text == _usageText)
        return;
    _usageText = text;
    emit usageTextChanged();
}

void ScrapeController::setWaitText(const QString& text) {
    if (text == _waitText)
        return;
    _waitText = text;
    emit waitTextChanged();
}

void ScrapeController::setFailures() {
    QVariantList failures;
    for (const auto& record : _result->result().records()) {
        if (!record->failed())
            continue;
        failures.append(QVariantMap{{QStringLiteral("url"), record->url},
                                    {QStringLiteral("reason"), record->errorText()}});
    }
    // Compares URLs and reasons together, so a retry that fails with a new reason still signals.
    if (failures == _failures)
        return;
    _failures = std::move(failures);
    emit failuresChanged();
}

void ScrapeController::setPages(int done, int total) {
    // Both numbers share one signal, so they are set together and signalled once.
    if (done == _pagesDone && total == _pagesTotal)
        return;
    _pagesDone = done;
    _pagesTotal = total;
    emit pagesChanged();
}

} // namespace veltrane
