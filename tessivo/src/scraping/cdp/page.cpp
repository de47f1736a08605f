/*
 * Drives one browser tab by turning its DevTools events into state that coroutines wait on.
 * onEvent and onDetached record responses, idle loaders, the main frame's loader and the reason a
 * tab went away, then wake the waiters through _changed; each waiter checks its own condition
 * again and goes back to waiting until its deadline. A navigation clears the per-navigation state,
 * starts the load and follows the main frame to the document it ends on. The domains have to be
 * enabled before that, because the awaited events come from them.
 */
#include "scraping/cdp/page.h"
#include <tessivo/control_characters.h>

#include "scraping/cdp/browser_error.h"

namespace tessivo::cdp {

namespace {

using namespace std::chrono;

// Chromium answers a navigation whose document is an HTTP error without a body with this
// error text, although the navigation did happen and its response is known.
constexpr std::string_view httpErrorPageText = "net::ERR_HTTP_RESPONSE_CODE_FAILURE";

// Bounds only the wait for the detachment; the closing call before it has the connection's own
// time-out.
constexpr milliseconds closeTimeout{10'000};

// Lone surrogates cannot travel as JSON, so the page replaces them before answering.
const auto contentSource = QStringLiteral(R"(() => {
  let html = document.doctype ? new XMLSerializer().serializeToString(document.doctype) : '';
  if (document.documentElement) html += document.documentElement.outerHTML;
  return html.toWellFormed ? html.toWellFormed() : html;
})");

BrowserTimeoutError navigationTimeout(milliseconds timeout) {
    return BrowserTimeoutError(
        QStringLiteral("Navigation timeout of %1 ms exceeded").arg(timeout.count()));
}

// Prefers the description of the thrown value, which for an Error object holds its name, message
// and stack, and falls back to the general text when there is no such string.
QString exceptionText(const Json& details) {
    const Json exception = details.value("exception", Json::object());
    if (const auto description = exception.find("description");
        description != exception.end() && description->is_string())
        return fromUtf8(description->get<std::string>());
    return fromUtf8(details.value("text", std::string("Uncaught exception")));
}

} // namespace

Page::Page(std::shared_ptr<Connection> connection, QString targetId, QString sessionId)
    : _connection(std::move(connection))
    , _targetId(std::move(targetId))
    , _sessionId(std::move(sessionId)) {
    _connection->addSession(_sessionId, this);
}

Page::~Page() {
    // The connection is shared and may outlive this page, and it holds a plain pointer to it.
    _connection->removeSession(_sessionId);
}

// Has to complete before navigate: without lifecycle events no networkIdle arrives and the wait
// would end in a time-out, and without Network there is no response status to report.
QCoro::Task<void> Page::enableDomains() {
    co_await send(QStringLiteral("Network.enable"));
    co_await send(QStringLiteral("Page.enable"));
    // g++ 12 mishandles braced temporaries inside co_await, hence the named parameters.
    const Json lifecycle = {{"enabled", true}};
    co_await send(QStringLiteral("Page.setLifecycleEventsEnabled"), lifecycle);
    co_await send(QStringLiteral("Runtime.enable"));
}

QCoro::Task<void> Page::setUserAgent(QString userAgent) {
    const Json params = {{"userAgent", toUtf8(userAgent)}};
    co_await send(QStringLiteral("Network.setUserAgentOverride"), params);
}

QCoro::Task<void> Page::setViewport(Viewport viewport) {
    const Json metrics = {{"width", viewport.width},
                          {"height", viewport.height},
                          {"deviceScaleFactor", viewport.deviceScaleFactor},
                          {"mobile", false},
                          {"screenOrientation", {{"type", "portraitPrimary"}, {"angle", 0}}}};
    co_await send(QStringLiteral("Emulation.setDeviceMetricsOverride"), metrics);
    const Json touch = {{"enabled", false}};
    co_await send(QStringLiteral("Emulation.setTouchEmulationEnabled"), touch);
}

QCoro::Task<NavigationResponse> Page::navigate(QString url, milliseconds timeout) {
    // One deadline covers both steps: with 30 s in all and an answer to Page.navigate after 10 s,
    // 20 s remain for the network to go idle.
    const auto deadline = steady_clock::now() + timeout;
    // Cleared before the command is sent, because events of the new document can come ahead of its
    // answer and would be lost by clearing later.
    _documentResponses.clear();
    _idleLoaders.clear();
    _mainFrameLoader.reset();
    const QString loaderId = co_await startNavigation(url, timeout);
    // No loader means that no new document is loaded, as for a jump to a fragment of the same
    // page. No idle event would follow, so waiting would only use up the time.
    if (loaderId.isEmpty())
        co_return NavigationResponse();
    const QString finalLoader = co_await waitForNetworkIdle(loaderId, deadline, timeout);
    // A loader without a recorded response gives the default value, status 0.
    co_return _documentResponses.value(finalLoader);
}

QCoro::Task<QString> Page::startNavigation(const QString& url, milliseconds timeout) {
    const Json params = {{"url", toUtf8(url)}};
    Json answer;
    try {
        answer = co_await send(QStringLiteral("Page.navigate"), params, timeout);
    } catch (const BrowserTimeoutError&) {
        // Replaces the message about a single protocol call with the one waitForNetworkIdle uses,
        // so both phases time out alike.
        throw navigationTimeout(timeout);
    }
    const std::string errorText = answer.value("errorText", std::string());
    // An empty-bodied 404 passes this check, and navigate then reports its status instead of
    // throwing.
    if (!errorText.empty() && errorText != httpErrorPageText)
        throw BrowserError(fromUtf8(errorText) + QStringLiteral(" at ") + shortenedForMessage(url));
    co_return fromUtf8(answer.value("loaderId", std::string()));
}

QCoro::Task<QString> Page::waitForNetworkIdle(QString loaderId, steady_clock::time_point deadline,
                                              milliseconds timeout) {
    // A page that sends the main frame on (a script or a refresh) replaces the document
    // waited for with the one its new loader brings.
    const auto current = [&] { return _mainFrameLoader.value_or(loaderId); };
    // If navigate returned loader A and the page then requests a document with loader B, idleness
    // of A no longer ends the wait. The idle event may also have come before this loop starts, in
    // which case it does not wait at all.
    while (!_idleLoaders.contains(current())) {
        if (_detached)
            throw BrowserError(QStringLiteral("Navigation failed: ") + *_detached);
        // Rounded down to whole milliseconds, so a remainder of 0.4 ms already counts as run out.
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left <= milliseconds::zero())
            throw navigationTimeout(timeout);
        // The outcome is ignored, since the wake-up may be for an unrelated event; the loop tests
        // the condition and the deadline again.
        co_await _changed.wait(left);
    }
    co_return current();
}

QCoro::Task<Json> Page::evaluate(QString functionSource) {
    // The source becomes a parenthesised function that is called at once. The line break before
    // the closing parenthesis keeps a trailing // comment in the source from swallowing it.
    const Json params = {{"expression", toUtf8(u'(' + functionSource + QStringLiteral("\n)()"))},
                         {"returnByValue", true},
                         {"awaitPromise", true}};
    const Json answer = co_await send(QStringLiteral("Runtime.evaluate"), params);
    if (const auto details = answer.find("exceptionDetails"); details != answer.end())
        throw BrowserError(QStringLiteral("Evaluation failed: ") + exceptionText(*details));
    // A function that returns undefined has no value in the answer and yields a null Json.
    co_return answer.value("result", Json::object()).value("value", Json());
}

QCoro::Task<QString> Page::content() {
    const Json html = co_await evaluate(contentSource);
    co_return html.is_string() ? fromUtf8(html.get<std::string>()) : QString();
}

QCoro::Task<void> Page::close() {
    if (_closed)
        co_return;
    // Set before the first suspension, so a second close returns at once, even while the first is
    // still waiting or after it has failed.
    _closed = true;
    const Json params = {{"targetId", toUtf8(_targetId)}};
    // Sent to the browser rather than to the tab's session, and past the check in send that
    // refuses a detached tab.
    co_await _connection->call(QStringLiteral("Target.closeTarget"), params);
    // Closing is asynchronous in the browser: the tab is gone once its session detaches.
    const auto deadline = steady_clock::now() + closeTimeout;
    // A crash also sets _detached, so a crashed tab does not hold up this loop.
    while (!_detached) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left <= milliseconds::zero())
            throw BrowserTimeoutError(QStringLiteral("The tab did not close"));
        co_await _changed.wait(left);
    }
}

void Page::onEvent(const std::string& method, const Json& params) {
    if (method == "Page.lifecycleEvent") {
        if (params.value("name", std::string()) != "networkIdle")
            return;
        // Idle events of embedded frames are kept too. They do no harm, as the wait looks up only
        // the main frame's current loader.
        _idleLoaders.insert(fromUtf8(params.value("loaderId", std::string())));
    } else if (method == "Network.requestWillBeSent") {
        // The main frame's id is its tab's target id.
        if (params.value("type", std::string()) != "Document" ||
            params.value("frameId", std::string()) != toUtf8(_targetId))
            return;
        _mainFrameLoader = fromUtf8(params.value("loaderId", std::string()));
    } else if (method == "Network.responseReceived") {
        if (params.value("type", std::string()) != "Document")
            return;
        const Json response = params.value("response", Json::object());
        // Keyed by loader, so that responses of embedded documents and of a document the page has
        // moved on from stay apart from the final one.
        _documentResponses.insert(
            fromUtf8(params.value("loaderId", std::string())),
            {response.value("status", 0), fromUtf8(response.value("statusText", std::string()))});
    } else if (method == "Inspector.targetCrashed") {
        // Treated like a detachment: running waits end with this reason and later sends are
        // refused.
        _detached = QStringLiteral("the page crashed");
    } else {
        // Events that change no state leave the waiters asleep.
        return;
    }
    _changed.notifyAll();
}

void Page::onDetached(const QString& reason) {
    _detached = reason;
    _changed.notifyAll();
}

QCoro::Task<Json> Page::send(QString method, Json params, std::optional<milliseconds> timeout) {
    // Fails with the reason the tab went away instead of addressing a session that has ended.
    if (_detached)
        throw BrowserError(method + QStringLiteral(": ") + *_detached);
    co_return co_await _connection->call(std::move(method), std::move(params), _sessionId, timeout);
}

} // namespace tessivo::cdp
