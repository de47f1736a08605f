#pragma once

#include "domain/usecases/scrape_use_case.h"
#include "presentation/providers/app_state.h"
#include "presentation/widgets/run_result.h"

#include <QCoroQmlTask>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// Runs the scrape page's actions that reach beyond the page: checks the input, runs an
// extraction through the scrape use case, hands the result text back, refreshes the
// history, and finds the saved schemas and templates to pick from. Every text it shows goes
// out through message().
class ScrapeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int pagesDone READ pagesDone NOTIFY pagesChanged)
    Q_PROPERTY(int pagesTotal READ pagesTotal NOTIFY pagesChanged)
    Q_PROPERTY(QString usageText READ usageText NOTIFY usageTextChanged)
    Q_PROPERTY(QString waitText READ waitText NOTIFY waitTextChanged)
    Q_PROPERTY(QVariantList failures READ failures NOTIFY failuresChanged)
    // The last run's result, which the page shows.
    Q_PROPERTY(veltrane::RunResult* result READ result CONSTANT)

public:
    // Over the state QML sees.
    explicit ScrapeController(QObject* parent = nullptr);
    ScrapeController(AppState& state, QObject* parent);

    int pagesDone() const { return _pagesDone; }
    // The URLs of a running batch; 0 while a single URL or nothing runs.
    int pagesTotal() const { return _pagesTotal; }
    // The last result's pages and token usage: "12 pages, 11 with data, 84,312 prompt
    // tokens, 1,904 response tokens"; empty while there is none.
    QString usageText() const { return _usageText; }
    // While the run waits before trying a model request again: "Rate limited: waiting 12 s
    // before retry 2/5"; empty otherwise.
    QString waitText() const { return _waitText; }
    // The pages of the last run that gave no data, as {"url", "reason"} maps in URL order.
    QVariantList failures() const { return _failures; }
    RunResult* result() const { return _result; }

    QCoro::Task<> handleScrapeAsync(QStringList urls, tessivo::FieldSchema schema,
                                    QString customInstructions, bool useJavaScript, int concurrency,
                                    bool leanPageText, bool listMode = false, int followNext = 0);
    // schema: ordered pairs as FieldSchemaModel::schema() gives them. Ends when the run has ended.
    Q_INVOKABLE QCoro::QmlTask handleScrape(const QStringList& urls, const QVariantList& schema,
                                            const QString& customInstructions, bool useJavaScript,
                                            int concurrency, bool leanPageText,
                                            bool listMode = false, int followNext = 0);
    // Runs the failed pages of the last run again, with its schema and options.
    QCoro::Task<> retryFailedAsync();
    Q_INVOKABLE QCoro::QmlTask retryFailed() { return retryFailedAsync(); }
    // Stops the running extraction: what had finished is still handed over and recorded.
    Q_INVOKABLE void stop() { _stop.stop(); }

    // The items to pick from, as maps of the list's roles; null when there is nothing to
    // pick. A failed load of the list fails the task.
    QCoro::Task<QVariant> browseSchemasAsync();
    QCoro::Task<QVariant> browseTemplatesAsync();
    Q_INVOKABLE QCoro::QmlTask browseSchemas() { return browseSchemasAsync(); }
    Q_INVOKABLE QCoro::QmlTask browseTemplates() { return browseTemplatesAsync(); }

signals:
    // result() holds the run's records.
    void resultReady();
    void message(const QString& text);
    void pagesChanged();
    // Line `line` of the URLs given to handleScrape ran: problem says why its page failed,
    // empty when it gave data.
    void lineOutcome(int line, const QString& problem);
    void usageTextChanged();
    void waitTextChanged();
    void failuresChanged();

private:
    QCoro::Task<QVariant> browse(ListNotifier* notifier, bool emptyMeansNothing);
    // Runs urls as _lastRun asks; places: each URL's record index in the result.
    QCoro::Task<> runExtraction(QStringList urls, QList<qsizetype> places);
    static HistoryWriting windowHistoryWriting();
    void setPages(int done, int total);
    void setUsageText(const QString& text);
    void setWaitText(const QString& text);
    // From the result's failed records.
    void setFailures();

    // What the last run was asked, so that its failed pages can run again the same way.
    struct RunRequest {
        tessivo::FieldSchema schema;
        QString customInstructions;
        bool useJavaScript = false;
        int concurrency = 1;
        bool leanPageText = false;
        bool listMode = false;
        int followNext = 0;
    };

    AppState& _state;
    int _pagesDone = 0;
    int _pagesTotal = 0;
    QString _usageText;
    QString _waitText;
    QVariantList _failures;
    RunRequest _lastRun;
    QList<int> _lineOf; // the URL line of each record index of the last run
    tessivo::StopToken _stop;
    RunResult* _result = new RunResult(this);
};

} // namespace veltrane
