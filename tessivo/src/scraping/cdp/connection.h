#pragma once

#include "utils/wait_queue.h"
#include <tessivo/json_text.h>

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QWebSocket>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tessivo::cdp {

// Receives the events of one flat session (one attached tab).
class SessionListener {
public:
    virtual ~SessionListener() = default;
    virtual void onEvent(const std::string& method, const Json& params) = 0;
    // The tab was closed or the browser connection went away.
    virtual void onDetached(const QString& reason) = 0;
};

// One DevTools WebSocket: calls are matched to their answers by id, and the events of each
// flat session go to that session's listener.
class Connection : public QObject {
    Q_OBJECT

public:
    explicit Connection(std::chrono::milliseconds callTimeout, QObject* parent = nullptr);
    ~Connection() override;

    // Throws BrowserError when the endpoint cannot be reached within the time given.
    QCoro::Task<void> open(const QUrl& endpoint, std::chrono::milliseconds timeout);
    bool isOpen() const { return _open; }

    // Sends a method to the browser (empty sessionId) or to a tab's session and completes with
    // its result. Throws BrowserError for an error answer or a lost connection or session, and
    // BrowserTimeoutError when no answer came within the time-out (the call time-out by default).
    QCoro::Task<Json> call(QString method, Json params = Json::object(), QString sessionId = {},
                           std::optional<std::chrono::milliseconds> timeout = {});

    void addSession(const QString& sessionId, SessionListener* listener);
    void removeSession(const QString& sessionId);

private:
    struct PendingCall {
        QString sessionId;
        std::optional<Json> result;
        std::optional<QString> error;
        WaitQueue answered;
    };

    void onMessage(const QString& text);
    void onAnswer(const Json& message);
    void onEvent(const std::string& method, const Json& params, const QString& sessionId);
    void onClosed();
    void finish(PendingCall& call, std::optional<Json> result, std::optional<QString> error);
    void failSession(const QString& sessionId, const QString& reason);

    QWebSocket _socket;
    bool _open = false;
    std::chrono::milliseconds _callTimeout;
    qint64 _lastId = 0;
    std::unordered_map<qint64, std::shared_ptr<PendingCall>> _pending;
    QHash<QString, SessionListener*> _sessions;
};

} // namespace tessivo::cdp
