/*
 * Takes web addresses to structured data. Each public extraction first awaits ensureInitialized(),
 * because the components sit in slots that throw until they are set. Batches and streams hand each
 * URL to extractFromUrl(), which validates it, has readPage() fetch the page and ask the model,
 * and in list mode may walk on through followListing(). A page that fails becomes an unsuccessful
 * result, while a stopped run surfaces as an exception. The stop token, the response cache and the
 * AI client are shared by all URLs, so a stop or a used-up quota concerns the whole run.
 */
#include <tessivo/tessivo.h>

#include "ai/ai_client_base.h"
#include "ai/ai_client_factory.h"
#include "ai/gemini_client.h"
#include "core/assign_once.h"
#include "core/page_report.h"
#include "scraping/definitive_answer.h"
#include "scraping/javascript_scraper.h"
#include "scraping/web_scraper.h"
#include "utils/batch_processor.h"
#include "utils/lean_page_text.h"
#include "utils/next_page.h"
#include "utils/page_text_reducer.h"
#include "utils/response_cache.h"
#include "utils/schema_validator.h"
#include "utils/url_validator.h"
#include <tessivo/control_characters.h>
#include <tessivo/logger.h>

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace tessivo {

namespace {

using namespace std::chrono;

// Created on first use, which keeps it independent of the order in which static objects are
// initialized.
const ScopedLogger& log() {
    static const ScopedLogger logger = Logger::scoped(QStringLiteral("Tessivo"));
    return logger;
}

microseconds elapsed(const QElapsedTimer& stopwatch) {
    return duration_cast<microseconds>(nanoseconds(stopwatch.nsecsElapsed()));
}

QString millisText(const QElapsedTimer& stopwatch) {
    return QString::number(stopwatch.elapsed());
}

// The attempt's exception: a ScrapingException as it is, anything else wrapped in one.
std::exception_ptr asScrapingFailure(std::exception_ptr failure, const QString& url) {
    try {
        std::rethrow_exception(failure);
    } catch (const ScrapingException&) {
        // Handing back the same pointer keeps the exact type and the status code, which a new
        // wrapper would lose.
        return failure;
    } catch (...) {
        return std::make_exception_ptr(
            ScrapingException(QStringLiteral("Scraping failed: ") + errorText(failure), url));
    }
}

// The tokens of a reply that arrived but could not be used.
std::optional<TokenUsage> billedUsage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const BilledAIClientException& billed) {
        return billed.tokenUsage();
    } catch (...) {
        // Nothing here means that the failure carries no token count, not that the count is zero.
        return std::nullopt;
    }
}

// The page's server said it is not there: no other source or attempt would hear otherwise.
bool isDefinitiveAnswer(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ScrapingException& error) {
        // A failure without a status code, such as one where no answer came, is never definitive.
        return error.statusCode() && definitiveAnswer(*error.statusCode());
    } catch (...) {
        return false;
    }
}

// Whether `word` stands in `text` as a word of its own: "js" in "app.js" or "js-heavy", not
// in "json"; "spa" in "/spa/", not in "space".
bool containsWord(const QString& text, const QString& word) {
    const auto isWordCharacter = [&](qsizetype at) {
        // Positions before the start and past the end count as no word character, so a word at
        // either edge of the text matches.
        return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
    };
    // After a miss the search resumes one character on: in "json js" the hit at 0 fails because
    // "o" follows, and the one at 5 succeeds.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (!isWordCharacter(at - 1) && !isWordCharacter(at + word.size()))
            return true;
    }
    return false;
}

// Two links to one page count once: the fragment and a trailing slash do not tell pages apart.
QString visitKey(const QString& url) {
    // The query stays in the key, so "?page=2" and "?page=3" remain two pages, while "/list/#top"
    // and "/list" become one.
    return QUrl(url)
        .adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments | QUrl::StripTrailingSlash)
        .toString();
}

bool isArgumentError(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ArgumentError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// Members are destroyed in reverse order, so the response cache goes last, after the AI client
// that was created with it. Keep it first.
struct Tessivo::Components {
    ResponseCache _responseCache{seconds(3600), 1000};
    AssignOnce<AIClientBase> _aiClient{"_aiClient"};
    AssignOnce<WebScraper> _webScraper{"_webScraper"};
    AssignOnce<JavaScriptScraper> _jsScraper{"_jsScraper"};
    AssignOnce<SchemaValidator> _schemaValidator{"_schemaValidator"};
    AssignOnce<URLValidator> _urlValidator{"_urlValidator"};
    AssignOnce<BatchProcessor> _batchProcessor{"_batchProcessor"};
};

Tessivo::Tessivo(const QString& apiKey, TessivoOptions options)
    : _apiKey(apiKey)
    , _options(std::move(options))
    , _components(std::make_unique<Components>()) {
    // Trimming serves this test only. The next check sees the key as given, so one that ends in a
    // line break is refused, not repaired.
    if (apiKey.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("API key cannot be empty"));
    if (hasControlCharacter(apiKey))
        throw ArgumentError(
            QStringLiteral("The API key contains a line break or a control character"));
}

Tessivo::~Tessivo() = default;

// Does nothing when no extraction ever ran: the slot is then unset, and reaching through it would
// throw.
QCoro::Task<void> Tessivo::close() {
    if (_components->_jsScraper.isSet())
        co_await _components->_jsScraper->close();
}

ResponseCache& Tessivo::responseCache() {
    return _components->_responseCache;
}

QCoro::Task<void> Tessivo::ensureInitialized() {
    // A batch or stream has been through here before its first URL starts, so the extractions it
    // runs side by side return at once and do not fill the slots twice.
    if (_isInitialized)
        co_return;
    co_await _initializeComponents();
    _isInitialized = true;
}

QCoro::Task<void> Tessivo::_initializeComponents() {
    // Comes first because the AI client below is built on this cache.
    co_await _components->_responseCache.initialize();
    log().info(QStringLiteral("Response cache initialized"));

    _components->_aiClient.set(
        AIClientFactory::create(_apiKey, _components->_responseCache, _options.gemini,
                                _options.stop, _options.requestsPerMinute, _options.onRetryWait));
    log().info(QStringLiteral("AI client initialized for provider: ") +
               toString(AIProvider::gemini));

    _components->_webScraper.set(
        std::make_unique<WebScraper>(_options.timeout, WebScraper::defaultUserAgent(),
                                     WebScraper::HeaderList{}, true, _options.stop));
    _components->_jsScraper.set(std::make_unique<JavaScriptScraper>(
        _options.timeout, true, cdp::Viewport{}, JavaScriptScraper::defaultUserAgent(),
        _options.renderSettleWait, _options.browserExecutable, _options.stop));
    _components->_schemaValidator.set(std::make_unique<SchemaValidator>());
    _components->_urlValidator.set(std::make_unique<URLValidator>());
    _components->_batchProcessor.set(std::make_unique<BatchProcessor>());
    log().info(QStringLiteral("Tessivo initialization complete"));
}

// Validation, fetch and model errors all end up in the returned result, so a caller has to look at
// its success flag. What does throw is a failed initialization or a stopped run.
QCoro::Task<ScrapingResult> Tessivo::extractFromUrl(QString url, FieldSchema schema,
                                                    std::optional<QString> instructions,
                                                    std::optional<bool> useJavaScript) {
    co_await ensureInitialized();
    // A stopped run starts no URL.
    _options.stop.throwIfStopped();

    QElapsedTimer stopwatch;
    stopwatch.start();
    // Validation trims, so every fetcher must see the same trimmed text.
    url = url.trimmed();
    log().info(QStringLiteral("Starting extraction for URL: ") + shortenedForMessage(url));

    // The exception is carried out of the handler, so that a stop can be told apart from a real
    // failure before a result is made of it.
    std::exception_ptr failure;
    try {
        _components->_urlValidator->validate(url);
        _components->_schemaValidator->validate(schema);
        // Once the key's daily quota is used up, no page of the run is worth fetching.
        _components->_aiClient->throwIfQuotaUsedUp();

        // Unset means plain HTTP first; even then _scrapeContent() may fall back to the browser.
        const bool withJavaScript = useJavaScript.value_or(false);
        log().debug([&] {
            return QStringLiteral("Using JavaScript scraping: ") +
                   (withJavaScript ? QStringLiteral("true") : QStringLiteral("false"));
        });

        ReadPage read = co_await readPage(url, schema, instructions, withJavaScript);
        // Stays empty outside list mode, and the result then carries no listing at all.
        std::optional<ListingReport> listing;
        if (_options.listMode) {
            listing.emplace();
            listing->requests = read.requests;
            listing->lostParts = read.lostParts;
            if (followsNext()) {
                // The first page's count has to be taken now: the walk appends the items of later
                // pages to this same array.
                listing->pages.append({url, qsizetype(read.data.size())});
                std::optional<QString> next = std::move(read.next);
                // The walk changes read in place, adding items and tokens, so the result below
                // covers the whole listing.
                co_await followListing(url, std::move(next), schema, instructions, withJavaScript,
                                       read, *listing);
            }
        }

        log().info(
            QStringLiteral("Successfully extracted data in %1ms").arg(millisText(stopwatch)));
        ScrapingResult result(url, true, elapsed(stopwatch), std::move(read.data), {},
                              read.tokenUsage);
        if (listing)
            result.setListing(std::move(*listing));
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    // What a stop aborted did not finish: it is no result at all.
    _options.stop.throwIfStopped();

    const QString error = errorText(failure);
    // The failure is the result's to tell: logged as a detail, it does not say it twice.
    log().info(QStringLiteral("Extraction failed after %1ms").arg(millisText(stopwatch)) +
               QStringLiteral(" | Error: ") + error);
    // A reply that could not be used may still have cost tokens; they are reported with the
    // failure.
    co_return ScrapingResult(url, false, elapsed(stopwatch), std::nullopt, error,
                             billedUsage(failure));
}

// Only the fetch is repeated here. Once a page has arrived, the model is asked once, and an error
// from that call goes straight to the caller. The parameters are taken by value because a
// coroutine may outlive the caller's temporaries.
QCoro::Task<Tessivo::ReadPage> Tessivo::readPage(QString url, FieldSchema schema,
                                                 std::optional<QString> instructions,
                                                 bool withJavaScript) {
    FetchedPage page;
    // The loop has no end condition of its own: it is left by the break after a successful fetch
    // or by the rethrow on the last attempt.
    for (int attempt = 1;; ++attempt) {
        log().debug(
            [&] { return QStringLiteral("Scraping attempt %1/%2").arg(attempt).arg(attempts); });
        // The wait before the next attempt needs co_await, which is not allowed inside a catch
        // handler, so the failure is kept and dealt with below.
        std::exception_ptr attemptFailure;
        try {
            // From the second attempt on, the flag lets a failed HTTP fetch go on to the browser
            // whatever its error says.
            page = co_await _scrapeContent(url, withJavaScript, attempt > 1);
            break;
        } catch (...) {
            attemptFailure = std::current_exception();
        }
        // A stop also arrives as a failed attempt. Checked first, it is neither logged as one nor
        // wrapped in a ScrapingException.
        _options.stop.throwIfStopped();
        // Progress, not trouble: a page that stays unreadable fails in its result, which
        // the caller reports.
        log().info(QStringLiteral("Scraping attempt %1 failed: ").arg(attempt) +
                   errorText(attemptFailure));
        if (attempt == attempts || isDefinitiveAnswer(attemptFailure))
            std::rethrow_exception(asScrapingFailure(attemptFailure, url));
        // The wait doubles: 1000 ms after attempt 1, 2000 ms after attempt 2.
        const milliseconds wait(1000 << (attempt - 1));
        log().debug([&] { return QStringLiteral("Waiting %1ms before retry").arg(wait.count()); });
        co_await pause(wait);
    }

    const QString& text = page.text;
    log().info(QStringLiteral("Successfully scraped content (%1 characters)").arg(text.size()));
    log().debug([&] {
        constexpr qsizetype preview = 1000;
        return QStringLiteral("Raw HTML content: ") + text.left(preview) +
               (text.size() > preview ? QStringLiteral("...") : QString());
    });
    log().debug([] { return QStringLiteral("--- RAW HTML CONTENT BEFORE AI PARSING ---"); });
    log().debug([&] { return text; });
    log().debug([] { return QStringLiteral("--- END RAW HTML CONTENT ---"); });

    // Asked again because another page of the run may have used up the quota while this one was
    // being fetched.
    _components->_aiClient->throwIfQuotaUsedUp();
    Json options = Json::object();
    // Missing instructions are sent as an explicit null, so the key is present either way.
    options["instructions"] = instructions ? Json(toUtf8(*instructions)) : Json(nullptr);
    // Only when on, so that a one-record request keeps its options and cache key.
    if (_options.listMode)
        options[GeminiClient::listModeOption] = true;
    auto extraction = co_await _components->_aiClient->extract(text, std::move(options), schema);
    ReadPage read{std::move(extraction.data), extraction.tokenUsage, extraction.requests,
                  extraction.lostParts, std::move(page.next)};
    co_return read;
}

// Adds the items, counts and tokens of each further page to listing and report. Both belong to the
// caller and must stay alive until the walk is over. When a later page fails, what was read so far
// is kept and report.walkEnd says why the walk ended.
QCoro::Task<void> Tessivo::followListing(QString startUrl, std::optional<QString> next,
                                         FieldSchema schema, std::optional<QString> instructions,
                                         bool withJavaScript, ReadPage& listing,
                                         ListingReport& report) {
    // The start page's host stays the measure for the whole walk; a subdomain counts as another
    // host.
    const QString host = QUrl(startUrl).host().toLower();
    // With the start page in the set, a last page that links back to the first ends the walk.
    QSet<QString> visited{visitKey(startUrl)};
    // The report already holds the start page: with followNext 2 the body runs at sizes 1 and 2
    // and stops at 3, which makes the start page plus two more.
    while (next && report.pages.size() <= _options.followNext) {
        if (QUrl(*next).host().toLower() != host) {
            log().info(
                QStringLiteral("The listing's next page is on another host, not followed: ") +
                shortenedForMessage(*next));
            break;
        }
        const QString key = visitKey(*next);
        if (visited.contains(key)) {
            log().info(QStringLiteral("The listing's next page was read before, the walk ends: ") +
                       shortenedForMessage(*next));
            break;
        }
        visited.insert(key);
        _options.stop.throwIfStopped();
        log().info(
            QStringLiteral("Following the listing to page %1: ").arg(report.pages.size() + 1) +
            shortenedForMessage(*next));
        std::exception_ptr failure;
        ReadPage page;
        try {
            // The link was found in a page, so it has to pass the same validation as an address
            // given by the caller.
            _components->_urlValidator->validate(*next);
            page = co_await readPage(*next, schema, instructions, withJavaScript);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A stop must leave by exception here; otherwise the half-read listing would be
            // returned as a finished one.
            _options.stop.throwIfStopped();
            // The page is lost, but the tokens spent on it still belong to the listing's total.
            addUsage(listing.tokenUsage, billedUsage(failure));
            report.walkEnd = QStringLiteral("Page %1 of the listing could not be read (%2): %3")
                                 .arg(report.pages.size() + 1)
                                 .arg(shortenedForMessage(*next), errorText(failure));
            log().info(*report.walkEnd);
            break;
        }
        report.pages.append({*next, qsizetype(page.data.size())});
        report.requests += page.requests;
        report.lostParts += page.lostParts;
        addUsage(listing.tokenUsage, page.tokenUsage);
        // Both sides must be arrays, since get_ref throws for any other type; extractFromUrl()
        // would then report the listing as failed.
        auto& items = listing.data.get_ref<Json::array_t&>();
        for (Json& item : page.data.get_ref<Json::array_t&>())
            items.push_back(std::move(item));
        // A page without a next link leaves this empty, which ends the loop.
        next = std::move(page.next);
    }
}

// All addresses and the schema are checked before the first page is fetched, so one bad URL fails
// the whole batch. A bad URL given to extractFromUrl() alone yields a failed result instead.
QCoro::Task<QList<ScrapingResult>> Tessivo::extractFromUrls(QStringList urls, FieldSchema schema,
                                                            std::optional<QString> instructions,
                                                            int concurrency, bool useJavaScript,
                                                            ProgressCallback onProgress) {
    co_await ensureInitialized();

    if (urls.isEmpty())
        throw ArgumentError(QStringLiteral("URLs list cannot be empty"));
    if (concurrency < 1)
        throw ArgumentError(QStringLiteral("Concurrency must be at least 1"));

    std::exception_ptr failure;
    try {
        for (const QString& url : urls)
            _components->_urlValidator->validate(url);
        _components->_schemaValidator->validate(schema);
        _components->_aiClient->setConcurrency(concurrency);

        // The lambda is no coroutine itself: it returns the task of extractFromUrl(), which holds
        // its own copies of the arguments. It does capture this, so the object must outlive the
        // batch.
        std::function<QCoro::Task<ScrapingResult>(QString)> processor =
            [this, schema, instructions, useJavaScript](QString url) {
                return extractFromUrl(std::move(url), schema, instructions, useJavaScript);
            };
        co_return co_await _components->_batchProcessor->processBatch<ScrapingResult, QString>(
            urls, std::move(processor), concurrency, std::move(onProgress));
    } catch (...) {
        failure = std::current_exception();
    }

    // An argument error keeps its type so that the caller can recognize it; other failures are
    // wrapped with their text.
    if (isArgumentError(failure))
        std::rethrow_exception(failure);
    throw BatchProcessingException(QStringLiteral("Batch processing failed: ") + errorText(failure),
                                   0, static_cast<int>(urls.size()));
}

// URLs are drawn one by one and not checked ahead, since the source may have no known end. An
// invalid one becomes its own failed result in extractFromUrl() and does not end the stream.
QCoro::Task<void> Tessivo::extractFromStream(UrlSource next, FieldSchema schema,
                                             std::optional<QString> instructions, int concurrency,
                                             bool useJavaScript, StreamResultCallback onResult) {
    co_await ensureInitialized();
    if (concurrency < 1)
        throw ArgumentError(QStringLiteral("Concurrency must be at least 1"));
    // A schema the model cannot take would fail every URL: the run ends before any starts.
    try {
        _components->_schemaValidator->validate(schema);
    } catch (...) {
        // The counts are 0 of 0 because no URL has been drawn yet.
        throw BatchProcessingException(QStringLiteral("Batch processing failed: ") +
                                           errorText(std::current_exception()),
                                       0, 0);
    }
    _components->_aiClient->setConcurrency(concurrency);

    const StopToken stop = _options.stop;
    // This lambda is a coroutine, and its captures live in the function object, not in the
    // coroutine's frame. The object must therefore stay alive until each call made on it has
    // finished.
    std::function<QCoro::Task<std::optional<QString>>()> source =
        [next = std::move(next), stop]() -> QCoro::Task<std::optional<QString>> {
        // A stopped run takes no further URL.
        if (stop.isStopped())
            co_return std::nullopt;
        co_return co_await next();
    };
    std::function<QCoro::Task<ScrapingResult>(QString)> processor = [this, schema, instructions,
                                                                     useJavaScript](QString url) {
        return extractFromUrl(std::move(url), schema, instructions, useJavaScript);
    };
    co_await _components->_batchProcessor->processStream<ScrapingResult, QString>(
        std::move(source), std::move(processor), concurrency, std::move(onResult));
}

// Tries the three sources in turn and returns the first page that arrives. Without JavaScript,
// HTTP goes first, and on a first attempt the browser follows only if the error text hints at
// scripts or an empty page. When all three fail, a single exception joins their messages, each led
// by its source's label.
QCoro::Task<Tessivo::FetchedPage> Tessivo::_scrapeContent(QString url, bool useJavaScript,
                                                          bool isRetry) {
    using Source = std::pair<QString, QCoro::Task<FetchedPage> (Tessivo::*)(const QString&)>;
    const Source http{QStringLiteral("HTTP: "), &Tessivo::scrapeHttp};
    const Source comprehensive{QStringLiteral("Comprehensive JS: "), &Tessivo::scrapeComprehensive};
    const Source basic{QStringLiteral("Basic JS: "), &Tessivo::scrapeBasic};
    const QList<Source> order = useJavaScript ? QList<Source>{comprehensive, basic, http}
                                              : QList<Source>{http, comprehensive, basic};

    QStringList failures;
    for (qsizetype i = 0; i < order.size(); ++i) {
        std::exception_ptr failure;
        try {
            co_return co_await (this->*order[i].second)(url);
        } catch (...) {
            failure = std::current_exception();
        }
        // Checked after each source, so a page that is reported gone over HTTP never starts the
        // browser.
        if (isDefinitiveAnswer(failure))
            std::rethrow_exception(failure);
        // A first plain fetch that failed for reasons unrelated to scripts is not worth a browser.
        if (i == 0 && !useJavaScript && !isRetry && !_shouldFallbackToJS(errorText(failure)))
            std::rethrow_exception(failure);
        failures << order[i].first + errorText(failure);
    }
    const QString lead = useJavaScript ? QStringLiteral("All scraping methods failed. ")
                                       : QStringLiteral("All fallback methods failed. ");
    throw ScrapingException(lead + failures.join(QStringLiteral(", ")), url);
}

// Each awaited value is named before it is used: GCC 12 may free a temporary made in the
// expression around a co_await too early.
QCoro::Task<Tessivo::FetchedPage> Tessivo::scrapeHttp(const QString& url) {
    const QString html = co_await _components->_webScraper->scrapeUrl(url);
    co_return fetchedPage(html, url);
}

QCoro::Task<Tessivo::FetchedPage> Tessivo::scrapeComprehensive(const QString& url) {
    FetchedPage page;
    // The page's HTML is only needed to find the next link, so it is not requested when no link
    // will be followed.
    if (!followsNext()) {
        const Json map = co_await _components->_jsScraper->scrapeUrlComprehensive(url);
        page.text = _formatComprehensiveData(map);
        co_return page;
    }
    Json map = co_await _components->_jsScraper->scrapeUrlComprehensiveWithHtml(url);
    QString html;
    // The type is tested before get_ref, which would throw on anything but a string; without a
    // usable value, html stays empty.
    if (map.is_object() && map.contains("pageHtml") && map["pageHtml"].is_string())
        html = fromUtf8(map["pageHtml"].get_ref<const std::string&>());
    // The text has been copied to html, so the map's own copy is released before the report is
    // built.
    if (map.is_object())
        map.erase("pageHtml");
    page.text = _formatComprehensiveData(map);
    page.next = NextPage::find(html, url);
    co_return page;
}

QCoro::Task<Tessivo::FetchedPage> Tessivo::scrapeBasic(const QString& url) {
    const QString html = co_await _components->_jsScraper->scrapeUrl(url);
    co_return fetchedPage(html, url);
}

Tessivo::FetchedPage Tessivo::fetchedPage(const QString& html, const QString& url) const {
    // The next link is looked for in the full HTML, not in the shortened page text, from which it
    // may have been dropped.
    return {pageText(html), followsNext() ? NextPage::find(html, url) : std::nullopt};
}

// A page longer than the prompt takes loses what can never be data before it is cut, so that
// content after a large head still reaches the model; a page that fits is sent as it is.
QString Tessivo::pageText(const QString& html) const {
    // A list's page is asked in parts, so the whole of it is worth keeping.
    if (_options.leanPageText)
        return LeanPageText::render(html, _options.listMode ? GeminiClient::maxListContentLength
                                                            : GeminiClient::maxContentLength);
    if (html.size() <= GeminiClient::maxContentLength)
        return html;
    return PageTextReducer::reduce(html);
}

QCoro::Task<void> Tessivo::pause(milliseconds duration) {
    // A sleep function from the options takes the place of the timer.
    if (_options.sleep) {
        co_await _options.sleep(duration);
        co_return;
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    // A stop restarts the timer at zero, so the wait ends the same way as usual, and the check
    // after it raises the exception. Declared after the timer, the registration is destroyed
    // before it, so the callback cannot reach a dead timer.
    const auto stopping = _options.stop.onStop([&timer] { timer.start(0); });
    co_await timer;
    _options.stop.throwIfStopped();
}

// Judges by the wording of the error alone. The text is lower-cased, so new entries must be lower
// case too. "Page is empty" matches, while "Invalid JSON" does not, because "js" is not a word of
// its own there.
bool Tessivo::_shouldFallbackToJS(const QString& errorText) {
    static const QStringList words{
        QStringLiteral("javascript"), QStringLiteral("js"),    QStringLiteral("dynamic"),
        QStringLiteral("react"),      QStringLiteral("vue"),   QStringLiteral("angular"),
        QStringLiteral("spa"),        QStringLiteral("empty"), QStringLiteral("no content")};
    const QString text = errorText.toLower();
    return std::any_of(words.begin(), words.end(),
                       [&](const QString& word) { return containsWord(text, word); });
}

QString Tessivo::_formatComprehensiveData(const Json& map) {
    return PageReport::formatComprehensiveData(map);
}

void Tessivo::_addElementSection(QString& buffer, const QString& title, const Json* items) {
    PageReport::addElementSection(buffer, title, items);
}

} // namespace tessivo
