#pragma once

#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace veltrane::stored_records {

// One stored text as a JSON value; text that is not JSON raises std::invalid_argument.
tessivo::Json parseEntry(const QString& text, const QString& key);

// Every text of a stored list read with fromJson (absent counts as empty); one bad entry
// fails the whole list.
template <typename Record, typename FromJson>
QList<Record> decode(const std::optional<QStringList>& texts, const QString& key,
                     FromJson fromJson) {
    QList<Record> records;
    if (!texts)
        return records;
    records.reserve(texts->size());
    for (const QString& text : *texts)
        records.append(fromJson(parseEntry(text, key)));
    return records;
}

// Each record's compact JSON text, in list order.
template <typename Record, typename ToJson>
QStringList encode(const QList<Record>& records, ToJson toJson) {
    QStringList texts;
    texts.reserve(records.size());
    for (const Record& record : records)
        texts.append(tessivo::compactJson(toJson(record)));
    return texts;
}

// Newest first by the given time; records with equal times keep their stored order.
template <typename Record, typename TimeOf>
void sortNewestFirst(QList<Record>& records, TimeOf timeOf) {
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
        return std::invoke(timeOf, a) > std::invoke(timeOf, b);
    });
}

} // namespace veltrane::stored_records
