#pragma once

#include "ai/gemini/gemini_exceptions.h"
#include <tessivo/json_text.h>
#include <tessivo/stop_token.h>

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <optional>

class QNetworkReply;

namespace tessivo::gemini {

// The longest delay read from a server: anything longer (up to overflowing numbers) is cut
// to it, which is far over any retry budget and so ends the retries at once.
constexpr std::chrono::milliseconds longestServerDelay = std::chrono::hours(24);

// A per-minute quota below this is not taken as a pace (see readDetails in the source).
constexpr double minPerMinuteQuota = 1.0;

// A google.protobuf.Duration in its JSON form ("58s", "1.5s"); nothing when unreadable, not
// finite or negative, and at most longestServerDelay.
std::optional<std::chrono::milliseconds> parseDuration(const QString& text);

// Retry-After: delay-seconds or an HTTP date (RFC 9110); nothing when unreadable.
std::optional<std::chrono::milliseconds> retryAfterOf(const QByteArray& header);

// The API's error body is {"error": {"code", "message", "status", "details"}}; anything
// else (a proxy's page, say) is reported by its HTTP status.
GeminiServerException errorFromBody(int httpStatus, const QString& reason, const QByteArray& body,
                                    RetryAdvice advice);

// The base URL as the client uses it; raises std::invalid_argument for one that is not https
// (plain http only for a loopback host).
QUrl checkedBaseUrl(const QString& text);

// One request pipeline for the Gemini REST API: build the request, send it under a time
// limit, check the status, parse the body, and turn an error body into GeminiServerException.
// The API key travels only in the x-goog-api-key header.
class GeminiRestClient {
public:
    // With at most 1,000 output tokens a real reply is a few KB.
    static constexpr qint64 maxReplyBytes = 1024 * 1024;

    // Raises std::invalid_argument for a base URL that is not https (plain http is accepted
    // for loopback hosts only, so the key never crosses a network in clear).
    GeminiRestClient(const QString& baseUrl, QString apiKey);

    const QUrl& baseUrl() const { return _baseUrl; }

    // POST {base}/{method} with a JSON body; completes with the JSON reply. Raises
    // GeminiServerException for a non-2xx answer, GeminiTimeoutError when the limit passes
    // (the request is aborted first), GeminiTransportError when no usable answer came, or
    // when the stop token aborted the request.
    QCoro::Task<Json> post(QString method, Json body, std::chrono::milliseconds timeout,
                           StopToken stop = {});

private:
    QNetworkRequest buildRequest(const QString& method) const;
    static Json parseReply(QNetworkReply& reply);

    // Qt opens at most six HTTP/1.1 connections per host and manager, fewer than a batch may
    // have requests in flight, so requests go to the least busy of a few managers.
    struct Channel {
        QNetworkAccessManager manager;
        int inFlight = 0;
    };
    Channel& leastBusyChannel();

    QUrl _baseUrl;
    QString _apiKey;
    std::array<Channel, 2> _channels;
};

} // namespace tessivo::gemini
