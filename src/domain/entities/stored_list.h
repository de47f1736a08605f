#pragma once

#include <QList>
#include <QString>

namespace veltrane {

// A stored list as far as it could be read. Entries that cannot be read are left in the store
// untouched, so that a later fix of the reader (or of the file) gets them back.
template <typename Record> struct StoredList {
    QList<Record> records;
    int skipped = 0;
};

// Where a page of the history left off: the time (in microseconds) and the stored place of
// the last entry it gave, so that the next page starts after it even while entries are added.
struct HistoryCursor {
    qint64 time = 0;
    qint64 sequence = 0;
    bool operator==(const HistoryCursor&) const = default;
};

// What the user is told about skipped entries: "1 stored entry could not be read"; empty for 0.
QString skippedEntriesMessage(int skipped);

} // namespace veltrane
