#include "presentation/pages/scrape_controller.h"

#include <QLocale>
#include <tessivo/schema_limits.h>

#include "domain/repositories/settings_repository.h"
#include "domain/usecases/history_not_recorded_exception.h"
#include "presentation/providers/record_values.h"
#include "presentation/widgets/result_actions.h"
#include "presentation/widgets/url_list_file.h"
#include <tessivo/exceptions.h>
#include <tessivo/json_text.h>

#include <QFileInfo>
#include <QPointer>

namespace veltrane {

ScrapeController::ScrapeController(QObject* parent)
    : ScrapeController(*AppState::instance(), parent) {}

ScrapeController::ScrapeController(AppState& state, QObject* parent)
    : QObject(parent)
    , _state(state) {}

QVariantMap ScrapeController::importUrls(const QUrl& file) {
    const auto list = readUrlList(file.toLocalFile());
    _importFolder = QFileInfo(file.toLocalFile()).absolutePath();
    return {{QStringLiteral("urls"), list.urls},
            {QStringLiteral("error"), list.error},
            {QStringLiteral("warning"), list.warning}};
}

QUrl ScrapeController::importFolder() const {
    return _importFolder.isEmpty() ? ResultActions::exportFolder()
                                   : QUrl::fromLocalFile(_importFolder);
}

QCoro::QmlTask ScrapeController::handleScrape(const QStringList& urls, const QVariantList& schema,
                                              const QString& customInstructions, bool useJavaScript,
                                              int concurrency, bool leanPageText, bool listMode) {
    return handleScrapeAsync(urls, record_values::schemaFromPairs(schema), customInstructions,
                             useJavaScript, concurrency, leanPageText, listMode);
}

QCoro::Task<> ScrapeController::handleScrapeAsync(QStringList urls, tessivo::FieldSchema schema,
                                                  QString customInstructions, bool useJavaScript,
                                                  int concurrency, bool leanPageText,
                                                  bool listMode) {
    // A blank line is a line too many, not a page: one would fail the whole batch.
    urls.removeIf([](const QString& url) { return url.trimmed().isEmpty(); });
    if (urls.isEmpty()) {
        emit message(tr("Please enter at least one URL"));
        co_return;
    }
    if (schema.isEmpty()) {
        emit message(tr("Schema cannot be empty"));
        co_return;
    }
    if (schema.size() > tessivo::maxSchemaFields) {
        emit message(QStringLiteral("A schema may have at most 1,000 fields, this one has %1")
                         .arg(QLocale(QLocale::English).toString(schema.size())));
        co_return;
    }
    _lastRun = {schema, customInstructions, useJavaScript, concurrency, leanPageText, listMode};
    ScrapeUseCase::Options options;
    options.useJavaScript = useJavaScript;
    options.leanPageText = leanPageText;
    options.listMode = listMode;
    options.requestsPerMinute = _state.requestsPerMinute();
    _stop = options.stop;
    ScrapingLoadingNotifier* loading = _state.scrapingLoading();
    loading->setLoading(true, _stop);
    co_await runExtraction(std::move(urls), std::move(schema), std::move(customInstructions),
                           std::move(options), concurrency);
    loading->setLoading(false);
}

// Never fails: a failure becomes the "Error: " message. The controller may go with its page
// meanwhile; the run still ends and the flag still drops.
QCoro::Task<> ScrapeController::runExtraction(QStringList urls, tessivo::FieldSchema schema,
                                              QString customInstructions,
                                              ScrapeUseCase::Options options, int concurrency) {
    QPointer<ScrapeController> self(this);
    AppState& state = _state;
    setPages(0, urls.size() > 1 ? int(urls.size()) : 0);
    setUsageText(QString());
    setWaitText(QString());
    setFailures({});
    options.onProgress = [self](int done, int total) {
        if (self) {
            self->setPages(done, total);
            self->setWaitText(QString());
        }
    };
    options.onRetryWait = [self](const tessivo::RetryWait& wait) {
        if (self)
            self->setWaitText(wait.text());
    };
    const tessivo::StopToken stop = options.stop;
    QStringList messages;
    try {
        ScrapeRun done;
        try {
            // Named, not a temporary inside the co_await: g++ 12 may destroy such a temporary
            // twice.
            auto running = state.scrapeUseCase().run(concurrency, customInstructions, schema, urls,
                                                     std::move(options));
            done = co_await running;
        } catch (const HistoryNotRecordedException& error) {
            // The model calls are paid for: show their results all the same.
            done.records = error.records();
            done.tokenUsages = error.tokenUsages();
            messages << tr("Error: %1").arg(error.toString());
        }
        if (stop.isStopped())
            messages.prepend(tr("Extraction stopped"));
        if (self && !done.records.isEmpty()) {
            self->setUsageText(done.usageSummary());
            self->setFailures(done.records);
            // The URLs of the records, not of the request: after Stop they are fewer.
            QStringList resultUrls;
            for (const auto& record : std::as_const(done.records))
                resultUrls << record.url();
            emit self->resultReady(resultText(done.records), resultUrls);
            // Each failure names its page and reason in the list; the bar says it at once.
            const qsizetype failed = self->_failures.size();
            if (failed == 1 && done.records.size() == 1)
                messages << QStringLiteral("Error: ") +
                                self->_failures.first().toMap().value("reason").toString();
            else if (failed > 0)
                messages
                    << QStringLiteral("%1 of %2 pages failed").arg(failed).arg(done.records.size());
        }
        co_await state.history()->refreshAsync();
    } catch (const MissingApiKeyException& error) {
        messages << tr("Error: %1").arg(error.toString()) + QStringLiteral(". ") +
                        tr("Enter your Gemini API key under Settings.");
    } catch (...) {
        messages << tr("Error: %1").arg(tessivo::errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    setPages(0, 0);
    setWaitText(QString());
    for (const QString& text : messages)
        emit message(text);
}

QCoro::Task<> ScrapeController::retryFailedAsync() {
    QStringList urls;
    for (const QVariant& failure : std::as_const(_failures))
        urls << failure.toMap().value(QStringLiteral("url")).toString();
    if (urls.isEmpty())
        co_return;
    const RunRequest run = _lastRun;
    co_await handleScrapeAsync(std::move(urls), run.schema, run.customInstructions,
                               run.useJavaScript, run.concurrency, run.leanPageText, run.listMode);
}

QString ScrapeController::resultText(const QList<ScrapeHistory>& records) {
    if (records.size() == 1)
        return records.first().resultData();
    tessivo::Json results = tessivo::Json::array();
    for (const auto& record : records)
        results.push_back(tessivo::parseJson(tessivo::toUtf8(record.resultData())));
    return tessivo::compactJson(results);
}

QCoro::Task<QVariant> ScrapeController::browseSchemasAsync() {
    return browse(_state.savedSchemas(), true);
}

QCoro::Task<QVariant> ScrapeController::browseTemplatesAsync() {
    return browse(_state.templates(), false);
}

QCoro::Task<QVariant> ScrapeController::browse(ListNotifier* notifier, bool emptyMeansNothing) {
    QPointer<ScrapeController> self(this);
    co_await notifier->settled();
    if (!self)
        co_return QVariant();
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

void ScrapeController::setFailures(const QList<ScrapeHistory>& records) {
    QVariantList failures;
    for (const auto& record : records) {
        if (record.resultData() != u"null")
            continue;
        failures.append(QVariantMap{
            {QStringLiteral("url"), record.url()},
            {QStringLiteral("reason"), record.errorMessage().value_or(QStringLiteral("No data"))}});
    }
    if (failures == _failures)
        return;
    _failures = std::move(failures);
    emit failuresChanged();
}

void ScrapeController::setPages(int done, int total) {
    if (done == _pagesDone && total == _pagesTotal)
        return;
    _pagesDone = done;
    _pagesTotal = total;
    emit pagesChanged();
}

} // namespace veltrane
