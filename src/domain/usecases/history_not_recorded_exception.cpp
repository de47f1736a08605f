/*
 * Words the failure raised when results could not be saved, and extracts a readable cause from an
 * exception.
 */
#include "domain/usecases/history_not_recorded_exception.h"

namespace veltrane {

namespace {

QString messageFor(qsizetype records, const QString& cause) {
    return (records == 1 ? QStringLiteral("The result could not be recorded in the history: ")
                         : QStringLiteral("The results could not be recorded in the history: ")) +
           cause;
}

} // namespace

QString causeText(const std::exception& error) {
    // A PlainException yields its bare message; other exceptions go through the library's text
    // form.
    if (const auto* plain = dynamic_cast<const tessivo::PlainException*>(&error))
        return plain->message();
    return tessivo::errorText(error);
}

// The base is initialised first, so the message reads the record count and cause before both are
// moved.
HistoryNotRecordedException::HistoryNotRecordedException(
    QList<ScrapeHistory> records, QList<std::optional<tessivo::TokenUsage>> tokenUsages,
    QString cause)
    : tessivo::PlainException(messageFor(records.size(), cause))
    , _records(std::move(records))
    , _tokenUsages(std::move(tokenUsages))
    , _cause(std::move(cause)) {}

} // namespace veltrane
