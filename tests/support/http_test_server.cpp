/*
 * Runs a small HTTP server on a free loopback port and answers each request through a handler
 * chosen by path. Bytes gather in one buffer per connection until takeRequest() can cut a whole
 * request off the front; the request is recorded and then passed to respond(), which writes the
 * answer at once, later or not at all. All of it runs on Qt signals and timers, so the owning
 * thread's event loop must be running for anything to be served.
 */
#include "http_test_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

QByteArray standardReason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // Other codes still get a phrase, so the status line keeps its three parts.
    default:
        return "Status";
    }
}

// Returns the first match, or null. The pointer refers into the given list and is valid only while
// that list is unchanged.
const QByteArray* findHeader(const HeaderList& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

HttpResponse withBody(const QByteArray& contentType, QByteArray body, int status) {
    HttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", contentType}};
    response.body = std::move(body);
    return response;
}

QByteArray format(const HttpResponse& response) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
        (response.reason.isEmpty() ? standardReason(response.status) : response.reason) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // A handler's own Content-Length is kept. Otherwise one is added, because the connection stays
    // open after the answer and the client needs the length to know where the body ends.
    if (!findHeader(response.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n" + response.body;
    return out;
}

// Takes one complete request off the front of the buffer, if there is one.
std::optional<HttpRequest> takeRequest(QByteArray& buffer) {
    // Until the blank line has arrived the buffer is left untouched, so the next read can complete
    // it.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // Trimming removes the carriage return that splitting at the line feed leaves behind. value()
    // gives an empty array for a missing part, so a malformed request line does not read out of
    // range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    HttpRequest request;
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // Without this header, or with a value that is not a number, the length is 0 and the
        // request is taken to have no body.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // The 4 is the blank line's two CRLF pairs. With the header ending at 50 and a length of 10
    // the request takes 64 bytes; at 60 the function still waits.
    const qsizetype total = headerEnd + 4 + contentLength;
    if (buffer.size() < total)
        return std::nullopt;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    // Removes this request only; bytes of a following one stay for the next call.
    buffer.remove(0, total);
    return request;
}

} // namespace

QByteArray HttpRequest::path() const {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray HttpRequest::header(const QByteArray& name) const {
    // A missing header and an empty one both give an empty array.
    const QByteArray* value = findHeader(headers, name);
    return value ? *value : QByteArray();
}

HttpResponse HttpResponse::html(QByteArray body, int status) {
    return withBody("text/html; charset=utf-8", std::move(body), status);
}

HttpResponse HttpResponse::json(QByteArray body, int status) {
    return withBody("application/json; charset=UTF-8", std::move(body), status);
}

HttpTestServer::HttpTestServer(QObject* parent)
    : QObject(parent)
    , _fallback([](const HttpRequest&) {
        HttpResponse response;
        response.status = 404;
        response.headers = {{"Content-Type", "text/plain"}};
        response.body = "Not found";
        return response;
    }) {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = _server.nextPendingConnection())
            serve(socket);
    });
    // Port 0 lets the system pick a free port, so servers can run side by side; port() tells which
    // one it was.
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("HttpTestServer: cannot listen on 127.0.0.1: %s", qPrintable(_server.errorString()));
}

HttpTestServer::~HttpTestServer() = default;

quint16 HttpTestServer::port() const {
    return _server.serverPort();
}

QString HttpTestServer::url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery);
}

void HttpTestServer::route(const QByteArray& path, Handler handler) {
    // Adding a path twice is allowed: respond() uses the last match, so the later handler takes
    // over.
    _routes.append({path, std::move(handler)});
}

void HttpTestServer::setFallback(Handler handler) {
    _fallback = std::move(handler);
}

void HttpTestServer::serve(QTcpSocket* socket) {
    socket->setParent(this);
    // Shared with the lambda below, which keeps the buffer alive between reads for as long as the
    // connection exists.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // One read may hold several requests or only part of one; the loop answers the complete
        // ones and leaves the rest.
        while (auto request = takeRequest(*buffer)) {
            // Recorded before the handler runs, so a request that is never answered is listed too.
            _requests.append(*request);
            respond(socket, *request);
        }
    });
}

void HttpTestServer::respond(QTcpSocket* socket, const HttpRequest& request) {
    Handler handler = _fallback;
    for (const auto& [path, routeHandler] : _routes) {
        if (path == request.path())
            handler = routeHandler;
    }
    const HttpResponse response = handler(request);
    if (response.neverAnswer)
        return;

    // The client may disconnect during the delay, which deletes the socket; the guarded pointer
    // then turns null and the answer is dropped.
    QPointer<QTcpSocket> target(socket);
    auto send = [target, response] {
        if (!target)
            return;
        // Raw bytes go out exactly as given, without status line or headers. disconnectFromHost()
        // closes only after the pending bytes are written.
        if (!response.raw.isEmpty()) {
            target->write(response.raw);
            target->disconnectFromHost();
            return;
        }
        target->write(format(response));
    };
    // Using this object as the timer's context cancels the answer if the server is destroyed
    // first. The lambda holds its own copy of the response, since this function has returned by
    // then.
    if (response.delay.count() > 0)
        QTimer::singleShot(response.delay, this, send);
    else
        send();
}

} // namespace testsupport
