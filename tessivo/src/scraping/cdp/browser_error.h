#pragma once

#include <tessivo/exceptions.h>

namespace tessivo::cdp {

// A failure of the browser or of the DevTools protocol: a launch that did not come up, an
// error answer, a script that threw in the page, a closed tab or connection.
class BrowserError : public Error {
public:
    explicit BrowserError(QString message)
        : _message(std::move(message)) {}
    const QString& message() const { return _message; }
    QString toString() const override { return QStringLiteral("BrowserError: ") + _message; }

private:
    QString _message;
};

// A protocol call or a navigation that did not finish in the time it was given.
class BrowserTimeoutError : public BrowserError {
public:
    using BrowserError::BrowserError;
};

} // namespace tessivo::cdp
