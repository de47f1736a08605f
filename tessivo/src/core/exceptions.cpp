/*
 * Builds the texts that the library's errors show. toString() writes the class name and message,
 * then the context if there is one, then whatever lines the concrete class supplies through
 * addedLines(). what() and errorText() both draw on that text, so a log line and a caught
 * std::exception tell the same story.
 */
#include <tessivo/control_characters.h>
#include <tessivo/exceptions.h>

namespace tessivo {

namespace {

QString withStatus(QString line, std::optional<int> statusCode) {
    if (statusCode)
        line += QStringLiteral(" (Status: %1)").arg(*statusCode);
    return line;
}

} // namespace

// The text is built on first use and kept in _what, which owns the characters behind the returned
// pointer. Building it can throw, and an exception leaving a noexcept function would end the
// program, hence the fixed text as a last resort.
const char* Error::what() const noexcept {
    try {
        if (_what.empty())
            _what = toString().toStdString();
    } catch (...) {
        return "tessivo::Error";
    }
    return _what.c_str();
}

QString errorText(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Error*>(&error))
        return ours->toString();
    return QString::fromUtf8(error.what());
}

QString errorText(std::exception_ptr error) {
    // An exception_ptr shows its type only when rethrown; it must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString TessivoException::toString() const {
    QStringList lines{className() + QStringLiteral(": ") + _message};
    if (_context)
        lines << QStringLiteral("Context: ") + *_context;
    lines << addedLines();
    return lines.join(u'\n');
}

QStringList URLValidationException::addedLines() const {
    return {QStringLiteral("Invalid URL: ") + shortenedForMessage(_invalidUrl)};
}

QStringList ScrapingException::addedLines() const {
    return {
        withStatus(QStringLiteral("Failed URL: ") + shortenedForMessage(_failedUrl), _statusCode)};
}

QStringList JavaScriptScrapingException::addedLines() const {
    return {QStringLiteral("Failed URL: ") + shortenedForMessage(_failedUrl)};
}

QStringList TimeoutException::addedLines() const {
    // Whole seconds, rounded down: 1500 ms shows as 1s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(_timeout).count();
    return {QStringLiteral("Operation: ") + _operation,
            QStringLiteral("Timeout: %1s").arg(seconds)};
}

QStringList AIProviderException::addedLines() const {
    return {withStatus(QStringLiteral("Provider: ") + _provider, _statusCode)};
}

QStringList ParsingException::addedLines() const {
    constexpr qsizetype limit = 200;
    const QString shown =
        _rawData.size() <= limit ? _rawData : _rawData.left(limit) + QStringLiteral("...");
    return {QStringLiteral("Raw data: ") + shown};
}

QStringList BatchProcessingException::addedLines() const {
    return {QStringLiteral("Processed: %1/%2").arg(_processed).arg(_total)};
}

} // namespace tessivo
