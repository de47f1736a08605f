#pragma once

#include "scraping/cdp/connection.h"
#include "utils/wait_queue.h"
#include <tessivo/json_text.h>

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace tessivo::cdp {

struct Viewport {
    int width = 1366;
    int height = 768;
    double deviceScaleFactor = 1.0;
};

// The main document's answer to a navigation; status 0 when there was none (about:, data:,
// a navigation within the document).
struct NavigationResponse {
    int status = 0;
    QString statusText;
};

// One tab, attached over its own flat session with Network, Page (with lifecycle events) and
// Runtime enabled. Made by Browser::newPage.
class Page : public SessionListener {
public:
    Page(std::shared_ptr<Connection> connection, QString targetId, QString sessionId);
    ~Page() override;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    const QString& targetId() const { return _targetId; }

    QCoro::Task<void> enableDomains();
    QCoro::Task<void> setUserAgent(QString userAgent);
    // Not mobile, no touch, portrait.
    QCoro::Task<void> setViewport(Viewport viewport);

    // Loads the URL and waits for the lifecycle event "networkIdle" of the document that the
    // main frame ends on (a page may send itself on), whose response it reports.
    // Throws BrowserTimeoutError when this takes longer than the time-out, BrowserError when
    // the navigation fails or the tab goes away.
    QCoro::Task<NavigationResponse> navigate(QString url, std::chrono::milliseconds timeout);

    // Calls the function whose source is given in the page (awaiting a promise it returns) and
    // completes with its JSON value; an exception thrown in the page is a BrowserError.
    QCoro::Task<Json> evaluate(QString functionSource);

    // The document's HTML with its doctype.
    QCoro::Task<QString> content();

    QCoro::Task<void> close();

    void onEvent(const std::string& method, const Json& params) override;
    void onDetached(const QString& reason) override;

private:
    QCoro::Task<Json> send(QString method, Json params = Json::object(),
                           std::optional<std::chrono::milliseconds> timeout = {});
    QCoro::Task<QString> startNavigation(const QString& url, std::chrono::milliseconds timeout);
    // Completes with the loader of the document that the main frame ended on.
    QCoro::Task<QString> waitForNetworkIdle(QString loaderId,
                                            std::chrono::steady_clock::time_point deadline,
                                            std::chrono::milliseconds timeout);

    std::shared_ptr<Connection> _connection;
    QString _targetId;
    QString _sessionId;
    std::optional<QString> _detached;
    bool _closed = false;
    // Filled from events as they come, before and after Page.navigate answers.
    QHash<QString, NavigationResponse> _documentResponses;
    QSet<QString> _idleLoaders;
    // The loader of the main frame's latest document request in this navigation.
    std::optional<QString> _mainFrameLoader;
    WaitQueue _changed;
};

} // namespace tessivo::cdp
