#pragma once

#include <tessivo/ai_provider.h>
#include <tessivo/field_schema.h>
#include <tessivo/options.h>
#include <tessivo/scraping_result.h>
#include <tessivo/stop_token.h>

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessivo {

class ResponseCache;

// The next URL of a streamed run, or none at the end.
using UrlSource = std::function<QCoro::Task<std::optional<QString>>()>;
// One URL's result of a streamed run, with the URL's place in the source's order (from 0).
using StreamResultCallback = std::function<void(qsizetype place, ScrapingResult result)>;

// How the pipeline pauses between attempts.
using SleepFunction = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

// The user's choices for a run, then fixed values of the engine open to tests only (the
// application passes none of those).
struct TessivoOptions {
    // Always reduce a fetched page to its content before prompting: fewer tokens.
    bool leanPageText = false;
    // The page holds many records: the schema describes one, and each page's result is the
    // JSON array of them in the page's order.
    bool listMode = false;
    // Stopping it ends the run: no URL starts, the requests and tabs in flight are aborted,
    // and only the URLs that had finished are results.
    StopToken stop;
    // A steady pace of model requests; 0 means none.
    int requestsPerMinute = 0;
    // Told of every wait before a model request is tried again.
    RetryWaitCallback onRetryWait;
    // In list mode, how many of a listing's next pages are read after each URL's page (on
    // the URL's host, none twice); 0 reads the page alone.
    int followNext = 0;

    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    std::chrono::milliseconds renderSettleWait = std::chrono::seconds(2);
    QString browserExecutable; // empty: looked up on PATH
    GeminiSettings gemini;
    SleepFunction sleep; // empty: a real timer
};

// The engine's facade: validation, the page-source chain with retries and fallbacks, the AI
// call, and every outcome as a ScrapingResult. One facade serves one extraction request; it
// owns its components, so destroying it closes any browser it launched.
class Tessivo {
public:
    static constexpr int attempts = 3;

    explicit Tessivo(const QString& apiKey, TessivoOptions options = {});
    ~Tessivo();
    Tessivo(const Tessivo&) = delete;
    Tessivo& operator=(const Tessivo&) = delete;

    const QString& apiKey() const { return _apiKey; }
    AIModel model() const { return AIModel::gemini25FlashLite; }
    std::chrono::milliseconds timeout() const { return _options.timeout; }
    ResponseCache& responseCache();

    QCoro::Task<ScrapingResult> extractFromUrl(QString url, FieldSchema schema,
                                               std::optional<QString> instructions = {},
                                               std::optional<bool> useJavaScript = {});
    QCoro::Task<QList<ScrapingResult>> extractFromUrls(QStringList urls, FieldSchema schema,
                                                       std::optional<QString> instructions,
                                                       int concurrency, bool useJavaScript = false,
                                                       ProgressCallback onProgress = {});

    // Extracts each URL that next yields, until it yields none or the run is stopped, with at
    // most `concurrency` in progress, and hands every result to onResult as soon as it is
    // ready. Only the URLs in progress are held, so a list of any length streams through. Each
    // URL is checked on its own: one that is not valid is a failed result, never the end of
    // the run. A failure of next or of onResult ends the run once the URLs in progress finish.
    QCoro::Task<void> extractFromStream(UrlSource next, FieldSchema schema,
                                        std::optional<QString> instructions, int concurrency,
                                        bool useJavaScript, StreamResultCallback onResult);

    // Ends the browser, if one was started, without holding up the event loop. Destroying the
    // facade does the same but waits in place, which a window would feel.
    QCoro::Task<void> close();

    // Whether a failed plain fetch looks like a page that needs scripts, so that the browser is
    // worth trying at once: a script-related word in the failure's text, URL and context.
    static bool _shouldFallbackToJS(const QString& errorText);

private:
    static QString _formatComprehensiveData(const Json& map);
    static void _addElementSection(QString& buffer, const QString& title, const Json* items);
    QCoro::Task<void> ensureInitialized();
    QCoro::Task<void> _initializeComponents();
    // A page's text for the model, and where its listing goes on when the run follows it.
    struct FetchedPage {
        QString text;
        std::optional<QString> next;
    };
    // One page read: the page text with its retries and fallbacks, then the model's answer.
    struct ReadPage {
        Json data;
        std::optional<TokenUsage> tokenUsage;
        int requests = 0;
        int lostParts = 0;
        std::optional<QString> next;
    };
    QCoro::Task<ReadPage> readPage(QString url, FieldSchema schema,
                                   std::optional<QString> instructions, bool withJavaScript);
    // Reads the pages after the first of a listing into `listing`, up to the run's limit.
    QCoro::Task<void> followListing(QString startUrl, std::optional<QString> next,
                                    FieldSchema schema, std::optional<QString> instructions,
                                    bool withJavaScript, ReadPage& listing, ListingReport& report);
    QCoro::Task<FetchedPage> _scrapeContent(QString url, bool useJavaScript, bool isRetry);
    QCoro::Task<FetchedPage> scrapeHttp(const QString& url);
    QCoro::Task<FetchedPage> scrapeComprehensive(const QString& url);
    QCoro::Task<FetchedPage> scrapeBasic(const QString& url);
    FetchedPage fetchedPage(const QString& html, const QString& url) const;
    bool followsNext() const { return _options.listMode && _options.followNext > 0; }
    QString pageText(const QString& html) const;
    QCoro::Task<void> pause(std::chrono::milliseconds duration);

    // The components live behind the facade so that its users see none of their headers.
    struct Components;

    QString _apiKey;
    TessivoOptions _options;
    std::unique_ptr<Components> _components;
    bool _isInitialized = false;
};

} // namespace tessivo
