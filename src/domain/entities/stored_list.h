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

// What the user is told about skipped entries: "1 stored entry could not be read"; empty for 0.
QString skippedEntriesMessage(int skipped);

} // namespace veltrane
