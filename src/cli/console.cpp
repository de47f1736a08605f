/*
 * Writes UTF-8 text to the standard streams and flushes it each time. A failed write to standard
 * output becomes an exception, while one to standard error is ignored. prepareStandardStreams has
 * to run first, because it sets the flag that out checks.
 */
#include "cli/console.h"

#include <tessivo/control_characters.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace veltrane::cli::console {

namespace {

bool outputWasClosed = false;

bool write(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const size_t written =
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    return std::fflush(stream) == 0 && written == static_cast<size_t>(bytes.size());
}

} // namespace

void prepareStandardStreams() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1)
            continue;
        // Writes to the placeholder succeed, so without this flag the results would vanish into
        // /dev/null unnoticed.
        if (descriptor == STDOUT_FILENO)
            outputWasClosed = true;
        const int placeholder =
            ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (placeholder >= 0 && placeholder != descriptor) {
            ::dup2(placeholder, descriptor);
            ::close(placeholder);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void out(const QString& text) {
    if (outputWasClosed)
        throw OutputFailed(QStringLiteral("standard output is closed"));
    // Cleared so that an older error is not reported as this one; if it is still 0 after a failed
    // write, EIO supplies the words.
    errno = 0;
    if (write(stdout, text))
        return;
    const int error = errno;
    std::clearerr(stdout);
    if (error == EPIPE)
        throw OutputClosed();
    throw OutputFailed(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
}

void err(const QString& text) {
    errRaw(tessivo::escapeControlCharacters(text));
}

void errRaw(const QString& text) {
    // Nowhere left to complain to when this fails.
    write(stderr, text);
}

bool stderrIsTerminal() {
    return isatty(fileno(stderr)) == 1;
}

} // namespace veltrane::cli::console
