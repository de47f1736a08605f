/*
 * Reads web pages by rendering them in a browser, for content that appears only after scripts have
 * run. The public scrape methods share one path: check the URL, make sure a browser runs, open a
 * tab, load and settle the page, apply the given read function, close the tab and then return the
 * result or throw the mapped failure. The browser is shared between reads and replaced once its
 * connection is lost. Reads that need one during a launch wait for that launch instead of starting
 * their own.
 */
#include "scraping/javascript_scraper.h"

#include "scraping/cdp/browser_error.h"
#include "scraping/definitive_answer.h"
#include "utils/uri.h"
#include <tessivo/exceptions.h>
#include <tessivo/logger.h>

#include <QCoroTimer>
#include <QFile>
#include <unistd.h>
#include <utility>

namespace tessivo {

namespace {

using namespace std::chrono;

const ScopedLogger& logger() {
    static const ScopedLogger scoped(QStringLiteral("JavaScriptScraper"));
    return scoped;
}

// Loaded from the Qt resources on first use and then kept. If the initialiser throws, the static
// stays unset and the next call tries again. The text has to be a function's source, because
// evaluate wraps it in a call.
const QString& pageExtractionScript() {
    static const QString script = [] {
        QFile file(QStringLiteral(":/tessivo/page_extraction.js"));
        if (!file.open(QIODevice::ReadOnly))
            throw PlainException(QStringLiteral("The page-extraction script is missing"));
        return QString::fromUtf8(file.readAll());
    }();
    return script;
}

const auto scrollToBottomSource =
    QStringLiteral("() => window.scrollTo(0, document.body.scrollHeight)");

} // namespace

QString JavaScriptScraper::defaultUserAgent() {
    return QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                          "like Gecko) Chrome/91.0.4472.124 Safari/537.36");
}

JavaScriptScraper::JavaScriptScraper(milliseconds timeout, bool headless, cdp::Viewport viewport,
                                     QString userAgent, milliseconds settleWait,
                                     QString browserExecutable, StopToken stop)
    : _timeout(timeout)
    , _headless(headless)
    , _viewport(viewport)
    , _userAgent(std::move(userAgent))
    , _settleWait(settleWait)
    , _browserExecutable(std::move(browserExecutable))
    , _stop(std::move(stop)) {}

JavaScriptScraper::~JavaScriptScraper() = default;

QCoro::Task<void> JavaScriptScraper::initialize() {
    if (_browser && _browser->isConnected())
        co_return;
    // The local copy keeps the attempt alive after the launching caller has reset _launching.
    // Waiters share its outcome, including the same exception.
    if (const auto attempt = _launching) {
        co_await attempt->finished.wait();
        if (attempt->failure)
            std::rethrow_exception(attempt->failure);
        co_return;
    }
    const auto attempt = std::make_shared<LaunchAttempt>();
    // Published before the first suspension, so that a caller arriving during the launch finds it
    // and does not start a second browser.
    _launching = attempt;
    // A browser that crashed or lost its connection is replaced; reads still using it keep it
    // alive until they end.
    _browser.reset();
    try {
        _browser = co_await _launchBrowser();
    } catch (...) {
        // Stored rather than thrown at once, because the waiters must be woken first and need the
        // failure too.
        attempt->failure = std::current_exception();
    }
    // Reset on failure as well, so the next initialize makes a fresh attempt instead of hearing
    // the old error.
    _launching.reset();
    attempt->finished.notifyAll();
    if (attempt->failure)
        std::rethrow_exception(attempt->failure);
}

QCoro::Task<void> JavaScriptScraper::close() {
    if (_launching)
        co_return; // a launch in flight keeps its browser; destruction ends it
    // The member is emptied before the wait, so a read that starts meanwhile launches a new
    // browser rather than using the one being closed.
    if (const auto browser = std::exchange(_browser, nullptr))
        co_await browser->closeAsync();
}

QCoro::Task<std::shared_ptr<cdp::Browser>> JavaScriptScraper::_launchBrowser() {
    // Built as a named value: g++ 12 destroys a braced temporary inside co_await twice.
    cdp::LaunchOptions options{
        .executable = _browserExecutable, .headless = _headless, .arguments = _launchArguments()};
    try {
        co_return co_await cdp::Browser::launch(std::move(options));
    } catch (const std::exception& error) {
        // No page is involved yet, so "initialization" stands where the other failures carry their
        // URL.
        throw JavaScriptScrapingException(QStringLiteral("Failed to initialize headless browser"),
                                          QStringLiteral("initialization"),
                                          QStringLiteral("Browser launch error: ") +
                                              errorText(error));
    }
}

// Chromium's sandbox stays on for the pages it renders; it cannot start as root without
// --no-sandbox, so that case alone gives it up.
QStringList JavaScriptScraper::_launchArguments() const {
    QStringList arguments;
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    // The first flag keeps Chromium's shared memory out of /dev/shm, which is often small in
    // containers.
    arguments << QStringLiteral("--disable-dev-shm-usage") << QStringLiteral("--disable-gpu")
              << QStringLiteral("--no-first-run") << QStringLiteral("--no-default-browser-check")
              << QStringLiteral("--disable-default-apps") << QStringLiteral("--disable-extensions");
    return arguments;
}

QCoro::Task<QString> JavaScriptScraper::scrapeUrl(QString url) {
    co_return co_await _readPage<QString>(
        url, QStringLiteral("Unexpected error during JavaScript scraping"),
        &JavaScriptScraper::_readHtml);
}

QCoro::Task<Json> JavaScriptScraper::scrapeUrlComprehensive(QString url) {
    co_return co_await _readPage<Json>(
        url, QStringLiteral("Unexpected error during comprehensive JavaScript scraping"),
        &JavaScriptScraper::_extractAllContent);
}

// Takes the extracted content and the HTML from the same tab, so both describe a single load of
// the page.
QCoro::Task<Json> JavaScriptScraper::scrapeUrlComprehensiveWithHtml(QString url) {
    co_return co_await _readPage<Json>(
        url, QStringLiteral("Unexpected error during comprehensive JavaScript scraping"),
        &JavaScriptScraper::_extractAllContentWithHtml);
}

// T is created empty before the read and filled by it, so it must be default-constructible. The
// read function gets a page that is loaded, settled and scrolled, and leaves closing it to this
// method.
template <typename T>
QCoro::Task<T> JavaScriptScraper::_readPage(QString url, QString unexpectedMessage,
                                            QCoro::Task<T> (JavaScriptScraper::*read)(cdp::Page&)) {
    // Both checks come before the browser is started, so a bad URL or a stopped run costs no
    // launch. What they throw reaches the caller unmapped, as does a failed launch.
    _checkUrl(url);
    _stop.throwIfStopped();
    co_await initialize();
    const auto browser = _browser; // kept alive for this read even if a later read relaunches
    // Ending the browser fails every tab and call in flight at once.
    const auto stopping = _stop.onStop([browser] { browser->terminate(); });
    std::unique_ptr<cdp::Page> page;
    T result;
    std::exception_ptr failure;
    try {
        page = co_await browser->newPage();
        co_await _loadPage(*page, url);
        co_await _waitForConditions(*page);
        result = co_await (this->*read)(*page);
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a handler, and the tab has to
        // be closed before the failure goes on.
        failure = std::current_exception();
    }
    // The page is still null when newPage itself failed; _closePage accepts that.
    co_await _closePage(page.get());
    // _throwMapped does not return, so the result is handed out only after a read that succeeded.
    if (failure)
        _throwMapped(failure, url, unexpectedMessage);
    co_return result;
}

QCoro::Task<QString> JavaScriptScraper::_readHtml(cdp::Page& page) {
    co_return co_await page.content();
}

QCoro::Task<void> JavaScriptScraper::_loadPage(cdp::Page& page, QString url) {
    // Set before the navigation, so that the very first request already carries the user agent and
    // the page lays itself out for the viewport.
    co_await _configurePageSettings(page);
    cdp::NavigationResponse response;
    try {
        response = co_await page.navigate(url, _timeout);
    } catch (const cdp::BrowserTimeoutError&) {
        // Whole seconds, rounded down: a time-out of 30500 ms is reported as 30 seconds.
        const auto seconds = duration_cast<std::chrono::seconds>(_timeout).count();
        throw TimeoutException(
            QStringLiteral("JavaScript scraping timed out"), _timeout,
            QStringLiteral("JavaScript page rendering for ") + url,
            QStringLiteral("The page did not finish loading within %1 seconds").arg(seconds));
    }
    const QString statusLine = QStringLiteral("Response status: %1, Status text: %2")
                                   .arg(response.status)
                                   .arg(response.statusText);
    // The page's own answer, as the plain fetch reports it, so that the pipeline takes it as
    // final whichever source heard it.
    if (const auto answer = definitiveAnswer(response.status))
        throw ScrapingException(*answer, url, response.status, statusLine);
    // Status 0 means there was no HTTP answer and is let through, as is 204. A 500 throws here,
    // while 404 and 410 have already left above with their own exception.
    if (response.status != 0 && (response.status < 200 || response.status > 299))
        throw JavaScriptScrapingException(
            QStringLiteral("HTTP request failed with status %1").arg(response.status), url,
            statusLine);
}

QCoro::Task<void> JavaScriptScraper::_configurePageSettings(cdp::Page& page) {
    // Repeated for every read, since each one opens a new tab and these settings belong to the
    // tab.
    co_await page.setUserAgent(_userAgent);
    co_await page.setViewport(_viewport);
}

QCoro::Task<void> JavaScriptScraper::_waitForConditions(cdp::Page& page) {
    // The settle time runs before the scroll, so that the height scrolled to includes what scripts
    // added after the network went idle.
    co_await QCoro::sleepFor(_settleWait);
    co_await page.evaluate(scrollToBottomSource);
}

QCoro::Task<Json> JavaScriptScraper::_extractAllContent(cdp::Page& page) {
    const Json text = co_await page.evaluate(pageExtractionScript());
    // The script hands back its data as JSON text, not as an object, so anything but a string
    // means the extraction did not work.
    if (!text.is_string())
        throw PlainException(QStringLiteral("The page-extraction script returned no text"));
    co_return parseJson(text.get_ref<const std::string&>());
}

QCoro::Task<Json> JavaScriptScraper::_extractAllContentWithHtml(cdp::Page& page) {
    Json map = co_await _extractAllContent(page);
    // Read after the extraction, so changes the script makes to the document show up in this HTML.
    const QString html = co_await page.content();
    // Only an object can take a named key; indexing an array with one would throw. Other values
    // are returned as they are, without the HTML.
    if (map.is_object())
        map["pageHtml"] = toUtf8(html);
    co_return map;
}

QCoro::Task<void> JavaScriptScraper::_closePage(cdp::Page* page) {
    if (!page)
        co_return;
    try {
        // BrowserTimeoutError derives from the type caught here, so a tab that is slow to close
        // does not replace the read's result or its stored failure either.
        co_await page->close();
    } catch (const cdp::BrowserError&) {
        // The tab or the whole browser is already gone: nothing is left open.
    }
}

// Rethrows the stored exception to sort it by type. The three scraping types go on unchanged;
// other standard exceptions, such as a BrowserError from a script that threw in the page, become a
// JavaScriptScrapingException with the caller's message and the original text as detail.
void JavaScriptScraper::_throwMapped(std::exception_ptr failure, const QString& url,
                                     const QString& unexpectedMessage) {
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutException&) {
        throw;
    } catch (const JavaScriptScrapingException&) {
        throw;
    } catch (const ScrapingException&) {
        throw;
    } catch (const std::exception& error) {
        throw JavaScriptScrapingException(unexpectedMessage, url,
                                          QStringLiteral("Error: ") + errorText(error));
    }
}

void JavaScriptScraper::_checkUrl(const QString& url) const {
    if (!_isValidUrl(url))
        throw URLValidationException(QStringLiteral("Invalid URL format"), url,
                                     QStringLiteral("URL must be a valid HTTP or HTTPS URL"));
}

bool JavaScriptScraper::_isValidUrl(const QString& url) const {
    // Blank input is turned away before parsing, so it leaves no warning in the log.
    if (url.trimmed().isEmpty())
        return false;
    try {
        const UriReference uri = parseUriReference(url);
        return (uri.scheme == u"http" || uri.scheme == u"https") && uri.hasAuthority &&
               !uri.host.isEmpty();
    } catch (const std::exception& error) {
        // A URL the parser rejects by throwing counts as invalid, so _checkUrl reports it like the
        // others. Both texts go into one arg call, since with chained calls a "%20" in the URL
        // would be taken for a placeholder.
        logger().warning(QStringLiteral("Warning: Failed to validate URL \"%1\": %2")
                             .arg(url, errorText(error)));
        return false;
    }
}

} // namespace tessivo
