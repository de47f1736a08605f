#pragma once

#include <QString>
#include <stdexcept>

namespace veltrane::cli {

// Standard output carries data only; everything meant for the person at the terminal
// (progress, confirmations, errors) goes to standard error.
namespace console {

// Standard output could not take the text: a full disk, a closed descriptor. The reason is
// the system's words.
class OutputFailed : public std::runtime_error {
public:
    explicit OutputFailed(const QString& reason)
        : std::runtime_error(reason.toStdString())
        , _reason(reason) {}
    const QString& reason() const { return _reason; }

private:
    QString _reason;
};

// Whoever read standard output has gone (`veltrane history list | head -1`): not worth a
// message.
class OutputClosed : public std::runtime_error {
public:
    OutputClosed()
        : std::runtime_error("standard output was closed by its reader") {}
};

// Before anything else opens a file: a closed standard descriptor would otherwise be taken
// by the next file opened, and output meant for the terminal would land in it. Also lets a
// closed pipe show as a write error instead of ending the program by signal.
void prepareStandardStreams();

// Raises OutputFailed or OutputClosed when the text cannot be written.
void out(const QString& text);
// Text for the person at the terminal: control characters other than tab and line feed
// (escape sequences from a page in an error, say) are shown escaped, as \x1b.
void err(const QString& text);
// Our own terminal control, such as the progress bar's redraw, written as it is.
void errRaw(const QString& text);
bool stderrIsTerminal();

} // namespace console

} // namespace veltrane::cli
