/*
 * Turns history entries into records and keeps them sorted by index. A record is built from its
 * stored text, which is parsed once; items, counts per page and URLs are then worked out from the
 * parsed value on each call. The three agree in length and order, so a caller may walk items() and
 * itemUrls() side by side.
 */
#include "data/export/extraction_result.h"

#include "data/export/result_json.h"

#include <algorithm>

namespace veltrane {

using tessivo::Json;

QString ResultRecord::errorText() const {
    if (!failed())
        return {};
    return error.value_or(QStringLiteral("No data"));
}

// The pointers lead into data, so they hold only while this record lives and its data stays
// unchanged.
QList<const Json*> ResultRecord::items() const {
    if (raw || data.is_null())
        return {};
    if (!data.is_array())
        return {&data};
    QList<const Json*> items;
    items.reserve(qsizetype(data.size()));
    for (const Json& item : data)
        items << &item;
    return items;
}

QList<qsizetype> ResultRecord::itemsPerPage() const {
    qsizetype left = items().size();
    QList<qsizetype> counts;
    counts.reserve(pages.size());
    for (const auto& page : pages) {
        // With 5 items, page counts of 3, 4 and 2 become 3, 2 and 0. Counts of 1 and 2 leave 2
        // items over, which the last page takes below, giving 1 and 4.
        counts << std::clamp<qsizetype>(page.items, 0, left);
        left -= counts.last();
    }
    if (!counts.isEmpty())
        counts.last() += left;
    return counts;
}

QStringList ResultRecord::itemUrls() const {
    if (pages.isEmpty())
        return QStringList(items().size(), url);
    const QList<qsizetype> counts = itemsPerPage();
    QStringList urls;
    for (qsizetype n = 0; n < pages.size(); ++n)
        for (qsizetype i = 0; i < counts[n]; ++i)
            urls << pages[n].url;
    return urls;
}

ResultRecord ResultRecord::fromHistory(const ScrapeHistory& entry, qsizetype index) {
    ResultRecord record = fromText(index, entry.url(), entry.resultData(),
                                   entry.hasData() ? std::nullopt : entry.errorMessage());
    if (const auto& listing = entry.listing())
        record.pages = listing->pages;
    record.warning = entry.listingWarning();
    return record;
}

ResultRecord ResultRecord::fromText(qsizetype index, QString url, const QString& resultData,
                                    std::optional<QString> error) {
    ResultRecord record{index, std::move(url), Json(), std::move(error), false, {}, {}};
    try {
        record.data = result_json::parse(resultData);
    } catch (const Json::exception&) {
        // The text is kept as a JSON string with raw set, so the record does not count as failed
        // and yet has no items.
        record.data = tessivo::toUtf8(resultData);
        record.raw = true;
    }
    return record;
}

ExtractionResult ExtractionResult::fromHistory(const QList<ScrapeHistory>& entries) {
    ExtractionResult result;
    result._records.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        result._records << std::make_shared<const ResultRecord>(
            ResultRecord::fromHistory(entries[i], i));
    return result;
}

ExtractionResult::Placed ExtractionResult::add(ResultRecord record) {
    // The search relies on the records being sorted by index. With 0, 2 and 5 held, a 3 goes in at
    // position 2, and another 2 replaces the one at position 1.
    const auto at =
        std::lower_bound(_records.begin(), _records.end(), record.index,
                         [](const Record& held, qsizetype index) { return held->index < index; });
    const qsizetype position = at - _records.begin();
    // A replacement is a new object, so copies of the result that share the old record keep it as
    // it was.
    auto made = std::make_shared<const ResultRecord>(std::move(record));
    if (at != _records.end() && (*at)->index == made->index) {
        _records[position] = std::move(made);
        return {position, true};
    }
    _records.insert(position, std::move(made));
    return {position, false};
}

bool ExtractionResult::hasRaw() const {
    return std::any_of(_records.begin(), _records.end(),
                       [](const Record& record) { return record->raw; });
}

} // namespace veltrane
