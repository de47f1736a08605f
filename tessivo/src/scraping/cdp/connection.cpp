/*
 * Carries DevTools calls and events for many sessions over one local socket. A call stores a
 * pending entry under a fresh id, writes its message and suspends; incoming bytes are cut at their
 * NUL ends, parsed, and either complete the entry with the same id or go to the listener of their
 * session. When a session detaches or the socket closes, the calls that wait on it are completed
 * with the reason, so they need not run into their time-out. Calls are refused until open has
 * succeeded and again once the connection has closed.
 */
#include "scraping/cdp/connection.h"

#include "scraping/cdp/browser_error.h"

namespace tessivo::cdp {

namespace {

// Appends the data text when the answer has one: message "Invalid parameters" with data "url:
// string expected" gives "Invalid parameters: url: string expected".
QString errorAnswerText(const Json& error) {
    QString text = fromUtf8(error.value("message", std::string("Protocol error")));
    if (const auto data = error.find("data"); data != error.end() && data->is_string())
        text += QStringLiteral(": ") + fromUtf8(data->get<std::string>());
    return text;
}

constexpr int farewellWriteMs = 1000;

} // namespace

Connection::Connection(std::chrono::milliseconds callTimeout, QObject* parent)
    : QObject(parent)
    , _callTimeout(callTimeout) {
    connect(&_socket, &QLocalSocket::readyRead, this, &Connection::onReadyRead);
    connect(&_socket, &QLocalSocket::disconnected, this, &Connection::onClosed);
}

Connection::~Connection() {
    // Nothing may call back into listeners that are being torn down with us.
    _socket.disconnect(this);
    _socket.abort();
}

void Connection::open(qintptr descriptor) {
    if (!_socket.setSocketDescriptor(descriptor))
        throw BrowserError(QStringLiteral("Could not use the DevTools pipe: ") +
                           _socket.errorString());
    _open = true;
}

void Connection::closeAfter(const QString& method) {
    if (!_open)
        return;
    // The id comes from the shared counter but gets no entry in _pending, so an answer that still
    // arrives is dropped as unknown.
    send({{"id", ++_lastId}, {"method", toUtf8(method)}});
    // A short message into an idle pipe; the bound only guards against a browser that reads
    // nothing any more.
    _socket.waitForBytesWritten(farewellWriteMs);
    // Signals are cut before the abort, so that it does not reach onClosed through disconnected;
    // the direct call below then reports the end once the socket is down.
    _socket.disconnect(this);
    _socket.abort();
    onClosed();
}

QCoro::Task<Json> Connection::call(QString method, Json params, QString sessionId,
                                   std::optional<std::chrono::milliseconds> timeout) {
    if (!_open)
        throw BrowserError(method + QStringLiteral(": the browser connection is closed"));
    // Ids rise from 1 and are not reused, so a late answer cannot complete some other call.
    const qint64 id = ++_lastId;
    // Shared between this coroutine and the map: onAnswer drops the map's reference before the
    // result is read here.
    auto pending = std::make_shared<PendingCall>();
    pending->sessionId = sessionId;
    _pending.emplace(id, pending);

    Json message = {{"id", id}, {"method", toUtf8(method)}, {"params", std::move(params)}};
    if (!sessionId.isEmpty())
        message["sessionId"] = toUtf8(sessionId);
    send(message);

    const auto limit = timeout.value_or(_callTimeout);
    const bool answered = co_await pending->answered.wait(limit);
    if (!answered) {
        // Erased by id, since other calls may have changed the map during the wait. An answer that
        // comes later finds no entry and is ignored.
        _pending.erase(id);
        throw BrowserTimeoutError(QStringLiteral("%1 got no answer within %2 ms")
                                      .arg(method, QString::number(limit.count())));
    }
    if (pending->error)
        throw BrowserError(method + QStringLiteral(": ") + *pending->error);
    // finish is given either a result or an error, so with no error the result is set.
    co_return std::move(*pending->result);
}

// The listener is not owned and must be removed before it dies. A second one under the same
// session id replaces the first.
void Connection::addSession(const QString& sessionId, SessionListener* listener) {
    _sessions.insert(sessionId, listener);
}

void Connection::removeSession(const QString& sessionId) {
    _sessions.remove(sessionId);
}

void Connection::send(const Json& message) {
    QByteArray bytes = compactJson(message).toUtf8();
    // NUL can mark the end because JSON writes a NUL inside a string as an escape.
    bytes.append('\0');
    _socket.write(bytes);
}

void Connection::onReadyRead() {
    _received.append(_socket.readAll());
    qsizetype start = 0;
    qsizetype end = 0;
    // One read may bring several messages or only part of one. With {"id":1}, a NUL and then {"id
    // in the buffer, 8 bytes are handed on, start becomes 9, and the 4 bytes left over stay for
    // the next read, whose search begins at 4.
    while ((end = _received.indexOf('\0', std::max(start, _scanned))) >= 0) {
        onMessage(_received.constData() + start, end - start);
        start = end + 1;
    }
    _received.remove(0, start);
    // Only what arrived after the last search can hold the next end.
    _scanned = _received.size();
}

void Connection::onMessage(const char* text, qsizetype size) {
    const Json message = Json::parse(std::string_view(text, size), nullptr, false);
    if (!message.is_object())
        return; // unreadable: there is no id to match it to
    if (message.contains("id")) {
        onAnswer(message);
        return;
    }
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string())
        return;
    const auto session = message.find("sessionId");
    const QString sessionId = session != message.end() && session->is_string()
                                  ? fromUtf8(session->get<std::string>())
                                  : QString();
    onEvent(method->get<std::string>(), message.value("params", Json::object()), sessionId);
}

void Connection::onAnswer(const Json& message) {
    const auto& id = message["id"];
    if (!id.is_number_integer())
        return;
    const auto found = _pending.find(id.get<qint64>());
    if (found == _pending.end())
        return; // its caller gave up waiting
    const auto pending = found->second;
    _pending.erase(found);
    if (const auto error = message.find("error"); error != message.end())
        finish(*pending, std::nullopt, errorAnswerText(*error));
    else
        finish(*pending, message.value("result", Json::object()), std::nullopt);
}

void Connection::onEvent(const std::string& method, const Json& params, const QString& sessionId) {
    // The session that ended is named in the parameters, not in the message's own sessionId, so
    // this is handled before the listener lookup.
    if (method == "Target.detachedFromTarget") {
        failSession(fromUtf8(params.value("sessionId", std::string())),
                    QStringLiteral("the tab was closed"));
        return;
    }
    if (SessionListener* listener = _sessions.value(sessionId); listener && !sessionId.isEmpty())
        listener->onEvent(method, params);
}

void Connection::finish(PendingCall& call, std::optional<Json> result,
                        std::optional<QString> error) {
    // Both fields are stored before the wake-up, because the resumed call reads them straight
    // away.
    call.result = std::move(result);
    call.error = std::move(error);
    call.answered.notifyAll();
}

void Connection::failSession(const QString& sessionId, const QString& reason) {
    if (sessionId.isEmpty())
        return;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->second->sessionId == sessionId) {
            finish(*it->second, std::nullopt, reason);
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    // The listener leaves the map before it is told, and its pending calls have already been
    // failed by then.
    if (SessionListener* listener = _sessions.take(sessionId))
        listener->onDetached(reason);
}

void Connection::onClosed() {
    // Cleared first, so that a caller woken below cannot start a new call on the dead socket.
    _open = false;
    const QString reason = QStringLiteral("the browser connection was closed");
    for (auto& entry : _pending)
        finish(*entry.second, std::nullopt, reason);
    _pending.clear();
    // The map is moved out before the walk, so a listener that removes itself in onDetached does
    // not change what is being iterated. A repeated onClosed finds nothing left to report.
    const auto sessions = std::exchange(_sessions, {});
    for (SessionListener* listener : sessions)
        listener->onDetached(reason);
}

} // namespace tessivo::cdp
