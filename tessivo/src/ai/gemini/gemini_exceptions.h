#pragma once

#include <tessivo/exceptions.h>

#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace tessivo::gemini {

// The Gemini API client's error family: the server refused the request, or the reply was
// blocked. The message is the server's own text where there is one.
class GeminiException : public Error {
public:
    explicit GeminiException(QString message)
        : _message(std::move(message)) {}
    const QString& message() const { return _message; }
    QString toString() const override { return QStringLiteral("GeminiException: ") + _message; }

private:
    QString _message;
};

// What the server said about trying again, from the error's details and headers.
struct RetryAdvice {
    // RetryInfo.retryDelay of the error's details.
    std::optional<std::chrono::milliseconds> retryDelay;
    // The Retry-After header, in seconds or as an HTTP date.
    std::optional<std::chrono::milliseconds> retryAfter;
    // A QuotaFailure violation names a quota per day: waiting minutes does not help.
    bool dailyQuota = false;
    // The violated quota's value and whether it counts per minute, when the details say so.
    std::optional<double> quotaValue;
    bool perMinuteQuota = false;
};

// A non-2xx answer. The message is the error body's "message" member.
class GeminiServerException : public GeminiException {
public:
    GeminiServerException(QString message, int httpStatus, QString status, RetryAdvice advice = {},
                          QString reason = {})
        : GeminiException(std::move(message))
        , _httpStatus(httpStatus)
        , _status(std::move(status))
        , _advice(advice)
        , _reason(std::move(reason)) {}
    int httpStatus() const { return _httpStatus; }
    // The error body's status name, such as "INVALID_ARGUMENT"; empty when there was none.
    const QString& status() const { return _status; }
    const RetryAdvice& advice() const { return _advice; }
    // The reason of the body's ErrorInfo detail, such as "API_KEY_INVALID"; empty when none.
    const QString& reason() const { return _reason; }

private:
    int _httpStatus;
    QString _status;
    RetryAdvice _advice;
    QString _reason;
};

// No answer that the server could have written: connection failures and unreadable replies.
// Deliberately outside the family above, since no server message exists.
class GeminiTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request reached its time limit and was aborted.
class GeminiTimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tessivo::gemini
