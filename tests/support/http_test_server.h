#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <utility>

namespace testsupport {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    HeaderList headers;
    QByteArray body;

    QByteArray path() const;
    QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
};

struct HttpResponse {
    int status = 200;
    QByteArray reason; // defaults to the standard phrase of the status
    HeaderList headers;
    QByteArray body;
    std::chrono::milliseconds delay{0}; // answer after this long
    bool neverAnswer = false;           // keep the connection open and silent
    QByteArray raw;                     // written as is instead of a formatted answer, then closed

    static HttpResponse html(QByteArray body, int status = 200);
    static HttpResponse json(QByteArray body, int status = 200);
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of its own, for tests and benchmarks.
// It is written over QTcpServer so that tests can also play slow, silent or malformed peers.
class HttpTestServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit HttpTestServer(QObject* parent = nullptr);
    ~HttpTestServer() override;

    quint16 port() const;
    QString url(const QString& pathAndQuery = QStringLiteral("/")) const;

    void route(const QByteArray& path, Handler handler);
    void setFallback(Handler handler);

    QList<HttpRequest> requests() const { return _requests; }

private:
    void serve(class QTcpSocket* socket);
    void respond(QTcpSocket* socket, const HttpRequest& request);

    QTcpServer _server;
    QList<std::pair<QByteArray, Handler>> _routes;
    Handler _fallback;
    QList<HttpRequest> _requests;
};

} // namespace testsupport
