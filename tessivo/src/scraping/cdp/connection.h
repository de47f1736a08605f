#pragma once

#include "utils/wait_queue.h"
#include <tessivo/json_text.h>

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QLocalSocket>
#include <QObject>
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

// One DevTools pipe: messages are JSON texts, each ended by a NUL byte, over a socket whose
// other end the browser reads and writes. Calls are matched to their answers by id, and the
// events of each flat session go to that session's listener.
class Connection : public QObject {
    Q_OBJECT

public:
    explicit Connection(std::chrono::milliseconds callTimeout, QObject* parent = nullptr);
    ~Connection() override;

    // Takes over our end of the socket. Throws BrowserError when it cannot be used.
    void open(qintptr descriptor);
    bool isOpen() const { return _open; }
    // Sends a last method without waiting for its answer, then ends the pipe, which the
    // browser also takes as the order to shut down. Pending calls fail.
    void closeAfter(const QString& method);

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

    void send(const Json& message);
    void onReadyRead();
    void onMessage(const char* text, qsizetype size);
    void onAnswer(const Json& message);
    void onEvent(const std::string& method, const Json& params, const QString& sessionId);
    void onClosed();
    void finish(PendingCall& call, std::optional<Json> result, std::optional<QString> error);
    void failSession(const QString& sessionId, const QString& reason);

    QLocalSocket _socket;
    QByteArray _received;
    // Where the search for the next message's end goes on in _received.
    qsizetype _scanned = 0;
    bool _open = false;
    std::chrono::milliseconds _callTimeout;
    qint64 _lastId = 0;
    std::unordered_map<qint64, std::shared_ptr<PendingCall>> _pending;
    QHash<QString, SessionListener*> _sessions;
};

} // namespace tessivo::cdp
