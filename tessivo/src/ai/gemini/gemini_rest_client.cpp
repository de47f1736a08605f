/*
 * Posts JSON to the Gemini API and turns whatever comes back into a Json value or one of three
 * exception types. A call picks a channel, builds a request on the base URL checked at
 * construction, and waits with a size cap, a time limit and a stop callback attached. The reply is
 * then sorted by its HTTP status: none is a transport error, 2xx must decode as JSON, and the rest
 * becomes a server exception. That exception carries advice on retrying, gathered from the
 * Retry-After header first and then from the error body's details.
 */
#include "ai/gemini/gemini_rest_client.h"
#include <algorithm>

#include "ai/gemini/gemini_exceptions.h"
#include "utils/reply_wait.h"
#include <tessivo/control_characters.h>

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkReply>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace tessivo::gemini {

namespace {

// Qt forbids deleting a reply inside a slot of its own finished signal, and a coroutine may resume
// from there, so deletion is left to the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isLoopback(const QString& host) {
    return host == QStringLiteral("localhost") || QHostAddress(host).isLoopback();
}

} // namespace

QUrl checkedBaseUrl(const QString& text) {
    QUrl url(text, QUrl::StrictMode);
    const bool secure = url.scheme() == QStringLiteral("https");
    const bool localPlain = url.scheme() == QStringLiteral("http") && isLoopback(url.host());
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !(secure || localPlain))
        throw std::invalid_argument(
            "the Gemini base URL must be an https URL (plain http only for loopback): " +
            text.toStdString());
    // buildRequest puts its own slash before the method, so a path of "/v1/" is cut to "/v1" and a
    // lone "/" to nothing; otherwise the request path would hold a double slash.
    while (url.path().endsWith(u'/'))
        url.setPath(url.path().chopped(1));
    return url;
}

namespace {

// Text nested deeper than maxJsonDepth is also a parse_error, so it counts as undecodable like any
// malformed body.
std::optional<Json> decode(const QByteArray& body) {
    try {
        return parseJson(std::string_view(body.constData(), body.size()));
    } catch (const Json::parse_error&) {
        return std::nullopt;
    }
}

// A text member of an object, or empty text when it is absent or of another kind: a body
// is the server's (or a proxy's) to shape, and a member of an unexpected kind is no failure.
std::string textMember(const Json& object, const char* key) {
    if (!object.is_object())
        return {};
    // Looked up with find because operator[] on a const object requires the key to exist.
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Matches the end only, as the type name follows a URL prefix. A detail that is not an object
// yields empty text and no match, which is what keeps the member lookups after this test valid.
bool endsWithType(const Json& detail, std::string_view type) {
    return textMember(detail, "@type").ends_with(type);
}

// RetryInfo.retryDelay and the QuotaFailure violations of google.rpc error details.
void readDetails(const Json& details, RetryAdvice& advice) {
    if (!details.is_array())
        return;
    for (const Json& detail : details) {
        if (endsWithType(detail, "google.rpc.RetryInfo") && detail.contains("retryDelay") &&
            detail["retryDelay"].is_string())
            advice.retryDelay = parseDuration(fromUtf8(detail["retryDelay"].get<std::string>()));
        if (!endsWithType(detail, "google.rpc.QuotaFailure") || !detail.contains("violations") ||
            !detail["violations"].is_array())
            continue;
        for (const Json& violation : detail["violations"]) {
            if (!violation.is_object())
                continue;
            const QString quotaId = fromUtf8(textMember(violation, "quotaId"));
            if (quotaId.contains(QStringLiteral("PerDay")))
                advice.dailyQuota = true;
            // The value is read as text, so "15" can count while a bare JSON number reads as empty
            // and is passed over. With several per-minute violations the last acceptable one
            // stands, whereas a daily one stays set once seen.
            if (quotaId.contains(QStringLiteral("PerMinute"))) {
                bool isNumber = false;
                const double value =
                    fromUtf8(textMember(violation, "quotaValue")).toDouble(&isNumber);
                // Below one request a minute the pace would stall a run for hours: such a
                // value is ignored, and the retry delay alone holds the run back.
                if (isNumber && std::isfinite(value) && value >= minPerMinuteQuota) {
                    advice.quotaValue = value;
                    advice.perMinuteQuota = true;
                }
            }
        }
    }
}

// The ErrorInfo detail's reason: the server's own name for what went wrong.
QString errorInfoReason(const Json& details) {
    if (!details.is_array())
        return {};
    for (const Json& detail : details) {
        if (endsWithType(detail, "google.rpc.ErrorInfo"))
            return fromUtf8(textMember(detail, "reason"));
    }
    return {};
}

} // namespace

// The advice arrives with the header's delay already in it, and the body's details only add to it.
// They are read only when the body has a textual error message; otherwise a message is made from
// the status, such as "Server answered with HTTP status 503 (Service Unavailable)", without the
// brackets when there is no reason phrase, as in HTTP/2.
GeminiServerException errorFromBody(int httpStatus, const QString& reason, const QByteArray& body,
                                    RetryAdvice advice) {
    const auto json = decode(body);
    if (json && json->is_object() && json->contains("error")) {
        const Json& error = (*json)["error"];
        if (error.is_object() && error.contains("message") && error["message"].is_string()) {
            const std::string status = textMember(error, "status");
            QString errorReason;
            if (error.contains("details")) {
                readDetails(error["details"], advice);
                errorReason = errorInfoReason(error["details"]);
            }
            return GeminiServerException(fromUtf8(error["message"].get<std::string>()), httpStatus,
                                         fromUtf8(status), advice, errorReason);
        }
    }
    QString message = QStringLiteral("Server answered with HTTP status %1").arg(httpStatus);
    if (!reason.isEmpty())
        message += QStringLiteral(" (%1)").arg(reason);
    return GeminiServerException(message, httpStatus, QString(), advice);
}

// A plain count such as "120" gives 120000 ms; other text must be a date, and one that cannot be
// read gives no delay.
std::optional<std::chrono::milliseconds> retryAfterOf(const QByteArray& header) {
    const QString text = QString::fromLatin1(header).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool digitsOnly =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digitsOnly) {
        // Digits beyond what a qint64 holds are a delay far over any budget all the same.
        bool fits = false;
        const qint64 seconds = text.toLongLong(&fits);
        // Compared in seconds, before the multiplication below, so that a huge count cannot
        // overflow.
        if (!fits || seconds > longestServerDelay.count() / 1000)
            return longestServerDelay;
        return std::chrono::milliseconds(seconds * 1000);
    }
    const QDateTime when = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!when.isValid())
        return std::nullopt;
    // A date already past gives a negative difference, which becomes zero: retry without a wait.
    return std::clamp(std::chrono::milliseconds(QDateTime::currentDateTimeUtc().msecsTo(when)),
                      std::chrono::milliseconds(0), longestServerDelay);
}

std::optional<std::chrono::milliseconds> parseDuration(const QString& text) {
    // google.protobuf.Duration in JSON: decimal seconds with an "s", such as "58s" or "1.5s".
    if (!text.endsWith(u's'))
        return std::nullopt;
    bool isNumber = false;
    const double seconds = text.chopped(1).toDouble(&isNumber);
    // NaN compares false with everything: only a finite, non-negative number is a delay.
    if (!isNumber || !std::isfinite(seconds) || !(seconds >= 0))
        return std::nullopt;
    const double longest = double(longestServerDelay.count()) / 1000;
    // The cap comes before the cast, because converting a double beyond qint64's range is
    // undefined.
    if (seconds >= longest)
        return longestServerDelay;
    // Rounded up so that the wait is never shorter than asked: "1.5s" gives 1500 ms and "0.0001s"
    // gives 1 ms, not 0.
    return std::chrono::milliseconds(static_cast<qint64>(std::ceil(seconds * 1000)));
}

// An unacceptable base URL throws std::invalid_argument from here, while the key is examined only
// when a request is built.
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
    // Invalid UTF-8 in the body is replaced, since dump would throw on it by default.
    const QByteArray bytes =
        QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    Channel& channel = leastBusyChannel();
    // buildRequest can throw, so the channel is counted as busy only after the post has begun.
    // Nothing suspends between choosing the channel and counting it, so another post on this
    // thread sees the new count.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        channel.manager.post(buildRequest(method), bytes));
    ++channel.inFlight;

    const auto tooLarge = abortWhenLargerThan(*reply, maxReplyBytes);
    // Declared after the reply and therefore destroyed before it, so the callback cannot run on a
    // dead pointer. If the run is already stopped, the abort happens right here.
    const auto stopping = stop.onStop([raw = reply.get()] { raw->abort(); });
    const bool finished = co_await finishWithin(*reply, timeout);
    --channel.inFlight;
    if (!finished)
        throw GeminiTimeoutError("the request was aborted at its time limit");
    // Tested before parsing, since a reply cut off for its size may still carry a 2xx status and
    // would be reported as not being JSON.
    if (*tooLarge)
        throw GeminiTransportError("reply too large (over 1 MiB)");
    co_return parseReply(*reply);
}

// On a tie the earliest channel wins: with 1, 0 and 0 in flight, the second is taken.
GeminiRestClient::Channel& GeminiRestClient::leastBusyChannel() {
    return *std::min_element(
        _channels.begin(), _channels.end(),
        [](const Channel& a, const Channel& b) { return a.inFlight < b.inFlight; });
}

Json GeminiRestClient::parseReply(QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived, so Qt's error text is all there is to report. Once
    // there is one, the status decides, not the reply's error code.
    if (!status.isValid())
        throw GeminiTransportError(reply.errorString().toStdString());
    const QByteArray body = reply.readAll();
    const int httpStatus = status.toInt();
    // Redirects are not followed, so a 3xx answer also ends up here as a server exception.
    if (httpStatus < 200 || httpStatus >= 300) {
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        RetryAdvice advice;
        advice.retryAfter = retryAfterOf(reply.rawHeader(QByteArrayLiteral("Retry-After")));
        throw errorFromBody(httpStatus, reason, body, advice);
    }
    auto json = decode(body);
    if (!json)
        throw GeminiTransportError("the reply body is not JSON");
    // The explicit move is needed because returning the optional's content would otherwise copy
    // the whole value.
    return std::move(*json);
}

} // namespace tessivo::gemini
