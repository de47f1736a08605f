#pragma once

#include <tessivo/exceptions.h>

#include <QString>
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

// A non-2xx answer. The message is the error body's "message" member.
class GeminiServerException : public GeminiException {
public:
    GeminiServerException(QString message, int httpStatus, QString status)
        : GeminiException(std::move(message))
        , _httpStatus(httpStatus)
        , _status(std::move(status)) {}
    int httpStatus() const { return _httpStatus; }
    // The error body's status name, such as "INVALID_ARGUMENT"; empty when there was none.
    const QString& status() const { return _status; }

private:
    int _httpStatus;
    QString _status;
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
