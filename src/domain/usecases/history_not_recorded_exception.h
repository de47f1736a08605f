#pragma once

#include "domain/entities/scrape_history.h"
#include <tessivo/exceptions.h>
#include <tessivo/scraping_result.h>

#include <QList>

#include <optional>

namespace veltrane {

// The run finished but its records could not be saved: they travel with the failure, so the
// caller can still show them.
class HistoryNotRecordedException : public tessivo::PlainException {
public:
    HistoryNotRecordedException(QList<ScrapeHistory> records,
                                QList<std::optional<tessivo::TokenUsage>> tokenUsages,
                                QString cause);

    // In URL order, as a successful run returns them.
    const QList<ScrapeHistory>& records() const { return _records; }
    // One per record, so the run's usage can still be reported.
    const QList<std::optional<tessivo::TokenUsage>>& tokenUsages() const { return _tokenUsages; }
    // Why the store failed, for example which file could not be written.
    const QString& cause() const { return _cause; }

private:
    QList<ScrapeHistory> _records;
    QList<std::optional<tessivo::TokenUsage>> _tokenUsages;
    QString _cause;
};

// A store's failure in its own words, without the "Exception: " of its text form: the cause
// a HistoryNotRecordedException carries.
QString causeText(const std::exception& error);

} // namespace veltrane
