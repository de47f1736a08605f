/*
 * Turns log calls into timestamped text lines on one of two C streams. A message below the minimum
 * level is dropped before any formatting; the rest are built into one line, escaped, written and
 * flushed at once. The threshold and both streams are file-level state shared by every caller.
 */
#include <tessivo/logger.h>

#include <tessivo/control_characters.h>
#include <tessivo/date_time.h>

namespace tessivo {

namespace {

LogLevel minimumLevel = LogLevel::info;
FILE* outStream = nullptr;
FILE* errStream = nullptr;

const char* label(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "DEBUG";
    case LogLevel::info:
        return "INFO";
    case LogLevel::warning:
        return "WARN";
    case LogLevel::error:
        return "ERROR";
    case LogLevel::critical:
        return "CRITICAL";
    }
    return "INFO";
}

bool isErrorLevel(LogLevel level) {
    return level == LogLevel::error || level == LogLevel::critical;
}

// Log lines carry text from pages and the model: escape sequences in it must show, not act.
void writeLine(FILE* stream, const QString& line) {
    // The newline is added after escaping, so the escaping cannot touch it.
    const QByteArray bytes = (escapeControlCharacters(line) + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

bool Logger::isEnabled(LogLevel level) {
    return level >= minimumLevel;
}

void Logger::log(LogLevel level, const QString& message, const std::optional<QString>& error,
                 const std::optional<QString>& stackTrace) {
    if (!isEnabled(level))
        return;
    QString line = u'[' + toIsoString(currentTime()) + QStringLiteral("] [") +
                   QLatin1String(label(level)) + QStringLiteral("] ") + message;
    if (error)
        line += QStringLiteral(" | Error: ") + *error;
    FILE* err = errStream ? errStream : stderr;
    writeLine(isErrorLevel(level) ? err : (outStream ? outStream : stdout), line);
    // A stack trace given with a lower level, such as warning, is dropped.
    if (stackTrace && isErrorLevel(level))
        writeLine(err, QStringLiteral("Stack trace: ") + *stackTrace);
}

ScopedLogger Logger::scoped(const QString& scope) {
    return ScopedLogger(scope);
}

void Logger::setStreams(FILE* out, FILE* err) {
    // The streams are borrowed: nothing here closes them, so they must outlive their use. Null
    // restores stdout or stderr.
    outStream = out;
    errStream = err;
}

void Logger::setMinimumLevel(LogLevel level) {
    // A level below info is raised to info.
    minimumLevel = std::max(level, LogLevel::info);
}

} // namespace tessivo
