#pragma once

#include <QString>
#include <stdexcept>

namespace veltrane::cli {

// The exit statuses of the veltrane command.
enum ExitStatus : int {
    exitSuccess = 0,             // every URL gave data
    exitSomeFailed = 1,          // the run ended but some URL gave no data
    exitUsage = 2,               // the command line cannot be run as given
    exitRunFailed = 3,           // the run itself failed, for example for want of an API key
    exitOutputClosed = 128 + 13, // the reader of standard output went away (as by SIGPIPE)
};

// A command line that cannot be run as given. The message says what was wrong; the caller
// adds how to ask for help.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString())
        , _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

} // namespace veltrane::cli
