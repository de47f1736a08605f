#pragma once

#include "domain/entities/scrape_history.h"
#include <tessivo/exceptions.h>

#include <QList>

namespace veltrane {

// The run finished but its records could not be saved: they travel with the failure, so the
// caller can still show them.
class HistoryNotRecordedException : public tessivo::PlainException {
public:
    HistoryNotRecordedException(QList<ScrapeHistory> records, QString cause);

    // In URL order, as a successful run returns them.
    const QList<ScrapeHistory>& records() const { return _records; }
    // Why the store failed, for example which file could not be written.
    const QString& cause() const { return _cause; }

private:
    QList<ScrapeHistory> _records;
    QString _cause;
};

} // namespace veltrane
