#pragma once

#include "scraping/cdp/browser.h"
#include "scraping/cdp/page.h"
#include "utils/wait_queue.h"
#include <tessivo/json_text.h>
#include <tessivo/stop_token.h>

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>

namespace tessivo {

// Renders pages in a headless Chromium so that script-built content exists before the page is
// read. One browser per renderer, launched by the first read and kept; every read has a tab of
// its own, closed when the read ends. Destroying the renderer closes its browser.
class JavaScriptScraper {
public:
    static QString defaultUserAgent();

    explicit JavaScriptScraper(std::chrono::milliseconds timeout = std::chrono::seconds(30),
                               bool headless = true, cdp::Viewport viewport = {},
                               QString userAgent = defaultUserAgent(),
                               std::chrono::milliseconds settleWait = std::chrono::seconds(2),
                               QString browserExecutable = {}, StopToken stop = {});
    ~JavaScriptScraper();
    JavaScriptScraper(const JavaScriptScraper&) = delete;
    JavaScriptScraper& operator=(const JavaScriptScraper&) = delete;

    // Launches the browser unless a connected one is held; overlapping calls share one launch.
    QCoro::Task<void> initialize();
    // The rendered page's HTML.
    QCoro::Task<QString> scrapeUrl(QString url);
    // The page's content as gathered by the page-extraction script.
    QCoro::Task<Json> scrapeUrlComprehensive(QString url);
    // The same, with the rendered page's HTML under "pageHtml" (for the links it holds).
    QCoro::Task<Json> scrapeUrlComprehensiveWithHtml(QString url);

    // Closes the browser held, if any, without holding up the event loop; the next read
    // launches a new one. Call it only when no read is in flight.
    QCoro::Task<void> close();

    // The browser held, or nullptr before the first launch.
    cdp::Browser* browser() const { return _browser.get(); }

private:
    struct LaunchAttempt {
        WaitQueue finished;
        std::exception_ptr failure;
    };

    QCoro::Task<std::shared_ptr<cdp::Browser>> _launchBrowser();
    QCoro::Task<void> _loadPage(cdp::Page& page, QString url);
    QCoro::Task<void> _configurePageSettings(cdp::Page& page);
    QCoro::Task<void> _waitForConditions(cdp::Page& page);
    QCoro::Task<Json> _extractAllContent(cdp::Page& page);
    QCoro::Task<Json> _extractAllContentWithHtml(cdp::Page& page);
    QCoro::Task<QString> _readHtml(cdp::Page& page);
    // One read in a tab of its own: load, settle, then `read`; the tab is closed on every path
    // and failures are mapped, with `unexpectedMessage` for the catch-all.
    template <typename T>
    QCoro::Task<T> _readPage(QString url, QString unexpectedMessage,
                             QCoro::Task<T> (JavaScriptScraper::*read)(cdp::Page&));
    static QCoro::Task<void> _closePage(cdp::Page* page);
    [[noreturn]] static void _throwMapped(std::exception_ptr failure, const QString& url,
                                          const QString& unexpectedMessage);
    void _checkUrl(const QString& url) const;
    bool _isValidUrl(const QString& url) const;
    QStringList _launchArguments() const;

    std::chrono::milliseconds _timeout;
    bool _headless;
    cdp::Viewport _viewport;
    QString _userAgent;
    std::chrono::milliseconds _settleWait;
    QString _browserExecutable;
    StopToken _stop;
    std::shared_ptr<cdp::Browser> _browser;
    std::shared_ptr<LaunchAttempt> _launching;
};

} // namespace tessivo
