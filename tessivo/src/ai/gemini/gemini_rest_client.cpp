#include "ai/gemini/gemini_rest_client.h"
#include <algorithm>

#include "ai/gemini/gemini_exceptions.h"
#include "utils/reply_wait.h"
#include <tessivo/control_characters.h>

#include <QHostAddress>
#include <QNetworkReply>
#include <memory>
#include <stdexcept>

namespace tessivo::gemini {

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isLoopback(const QString& host) {
    return host == QStringLiteral("localhost") || QHostAddress(host).isLoopback();
}

QUrl checkedBaseUrl(const QString& text) {
    QUrl url(text, QUrl::StrictMode);
    const bool secure = url.scheme() == QStringLiteral("https");
    const bool localPlain = url.scheme() == QStringLiteral("http") && isLoopback(url.host());
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !(secure || localPlain))
        throw std::invalid_argument(
            "the Gemini base URL must be an https URL (plain http only for loopback): " +
            text.toStdString());
    while (url.path().endsWith(u'/'))
        url.setPath(url.path().chopped(1));
    return url;
}

std::optional<Json> decode(const QByteArray& body) {
    try {
        return parseJson(std::string_view(body.constData(), body.size()));
    } catch (const Json::parse_error&) {
        return std::nullopt;
    }
}

// The API's error body is {"error": {"code", "message", "status", "details"}}; anything
// else (a proxy's page, say) is reported by its HTTP status.
GeminiServerException errorFromBody(int httpStatus, const QString& reason, const QByteArray& body) {
    const auto json = decode(body);
    if (json && json->is_object() && json->contains("error")) {
        const Json& error = (*json)["error"];
        if (error.is_object() && error.contains("message") && error["message"].is_string()) {
            const auto status = error.value("status", std::string());
            return GeminiServerException(fromUtf8(error["message"].get<std::string>()), httpStatus,
                                         fromUtf8(status));
        }
    }
    QString message = QStringLiteral("Server answered with HTTP status %1").arg(httpStatus);
    if (!reason.isEmpty())
        message += QStringLiteral(" (%1)").arg(reason);
    return GeminiServerException(message, httpStatus, QString());
}

} // namespace

GeminiRestClient::GeminiRestClient(const QString& baseUrl, QString apiKey)
    : _baseUrl(checkedBaseUrl(baseUrl))
    , _apiKey(std::move(apiKey)) {}

QNetworkRequest GeminiRestClient::buildRequest(const QString& method) const {
    QUrl url = _baseUrl;
    url.setPath(url.path() + u'/' + method);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A line break in a header value would end the header and let the rest become headers or
    // body of its own.
    if (hasControlCharacter(_apiKey))
        throw GeminiException(
            QStringLiteral("The API key contains a line break or a control character"));
    request.setRawHeader(QByteArrayLiteral("x-goog-api-key"), _apiKey.toUtf8());
    // A redirect would carry the key header to wherever it points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<Json> GeminiRestClient::post(QString method, Json body,
                                         std::chrono::milliseconds timeout, StopToken stop) {
    const QByteArray bytes =
        QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    Channel& channel = leastBusyChannel();
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        channel.manager.post(buildRequest(method), bytes));
    ++channel.inFlight;

    const auto tooLarge = abortWhenLargerThan(*reply, maxReplyBytes);
    const auto stopping = stop.onStop([raw = reply.get()] { raw->abort(); });
    const bool finished = co_await finishWithin(*reply, timeout);
    --channel.inFlight;
    if (!finished)
        throw GeminiTimeoutError("the request was aborted at its time limit");
    if (*tooLarge)
        throw GeminiTransportError("reply too large (over 1 MiB)");
    co_return parseReply(*reply);
}

GeminiRestClient::Channel& GeminiRestClient::leastBusyChannel() {
    return *std::min_element(
        _channels.begin(), _channels.end(),
        [](const Channel& a, const Channel& b) { return a.inFlight < b.inFlight; });
}

Json GeminiRestClient::parseReply(QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw GeminiTransportError(reply.errorString().toStdString());
    const QByteArray body = reply.readAll();
    const int httpStatus = status.toInt();
    if (httpStatus < 200 || httpStatus >= 300) {
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw errorFromBody(httpStatus, reason, body);
    }
    auto json = decode(body);
    if (!json)
        throw GeminiTransportError("the reply body is not JSON");
    return std::move(*json);
}

} // namespace tessivo::gemini
