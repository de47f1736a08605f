#pragma once

#include "domain/entities/stored_list.h"
#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <optional>

namespace veltrane::stored_records {

// One stored text as a JSON value; text that is not JSON raises std::invalid_argument.
tessivo::Json parseEntry(const QString& text, const QString& key);

// Logs that the entry at index of a list of count under key was skipped, and why.
void reportUnreadable(const QString& key, qsizetype index, qsizetype count,
                      const std::exception& error);

// The record a stored text holds, or absent when it cannot be read.
template <typename Record, typename FromJson>
std::optional<Record> readEntry(const QString& text, const QString& key, FromJson fromJson) {
    try {
        return fromJson(parseEntry(text, key));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Every readable text of a stored list read with fromJson (absent counts as empty); each
// unreadable one is logged and counted, never dropped from the store.
template <typename Record, typename FromJson>
StoredList<Record> decode(const std::optional<QStringList>& texts, const QString& key,
                          FromJson fromJson) {
    StoredList<Record> list;
    if (!texts)
        return list;
    list.records.reserve(texts->size());
    for (qsizetype i = 0; i < texts->size(); ++i) {
        try {
            list.records.append(fromJson(parseEntry(texts->at(i), key)));
        } catch (const std::exception& error) {
            reportUnreadable(key, i, texts->size(), error);
            ++list.skipped;
        }
    }
    return list;
}

// The index of the first text whose record matches; unreadable texts never match.
template <typename Record, typename FromJson, typename Matches>
qsizetype indexOfFirst(const QStringList& texts, const QString& key, FromJson fromJson,
                       Matches matches) {
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const std::optional<Record> record = readEntry<Record>(texts[i], key, fromJson);
        if (record && matches(*record))
            return i;
    }
    return -1;
}

// The texts without those whose record matches, or absent when none does; unreadable texts
// stay in place.
template <typename Record, typename FromJson, typename Matches>
std::optional<QStringList> withoutMatching(const QStringList& texts, const QString& key,
                                           FromJson fromJson, Matches matches) {
    QStringList kept;
    kept.reserve(texts.size());
    for (const QString& text : texts) {
        const std::optional<Record> record = readEntry<Record>(text, key, fromJson);
        if (!record || !matches(*record))
            kept.append(text);
    }
    if (kept.size() == texts.size())
        return std::nullopt;
    return kept;
}

// A record's compact JSON text.
template <typename Record, typename ToJson> QString encode(const Record& record, ToJson toJson) {
    return tessivo::compactJson(toJson(record));
}

// Newest first by the given time; records with equal times keep their stored order.
template <typename Record, typename TimeOf>
void sortNewestFirst(QList<Record>& records, TimeOf timeOf) {
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
        return std::invoke(timeOf, a) > std::invoke(timeOf, b);
    });
}

} // namespace veltrane::stored_records
