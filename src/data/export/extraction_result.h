#pragma once

#include "domain/entities/scrape_history.h"
#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace veltrane {

// One URL's outcome in a run.
struct ResultRecord {
    // The URL's place in the run's input, from 0.
    qsizetype index = 0;
    QString url;
    // The extracted value, numbers as the model wrote them (result_json::parse); null when the
    // page gave no data. A page's list of records (list mode) is an array: its items.
    tessivo::Json data;
    // Why the page gave no data, when that is known.
    std::optional<QString> error;
    // A stored result text that is not JSON: data holds it as a text.
    bool raw = false;
    // A listing read over its pages: each page and how many of the items, in order, it gave.
    QList<tessivo::ListingPage> pages;
    // What a list is missing (ScrapeHistory::listingWarning).
    std::optional<QString> warning;

    bool failed() const { return !raw && data.is_null(); }
    // What a table's or CSV's error column says: the reason, or "No data" for a failure whose
    // reason was not kept; empty when the page gave data.
    QString errorText() const;
    // The records it holds, a table row each: a list's items (none for an empty list), else
    // the data itself; none for a failure or a text that is not JSON.
    QList<const tessivo::Json*> items() const;
    // How many of items() each of pages gave, in order: the pages' counts cut to the items
    // there are, and any the counts fall short of (a hand-edited entry) on the last page.
    QList<qsizetype> itemsPerPage() const;
    // The URL of the page that gave each of items(): the record's own unless its listing was
    // followed over pages.
    QStringList itemUrls() const;

    static ResultRecord fromHistory(const ScrapeHistory& entry, qsizetype index);
    // From a result text as the history stores it ("null" for a failure).
    static ResultRecord fromText(qsizetype index, QString url, const QString& resultData,
                                 std::optional<QString> error = std::nullopt);
};

// What a run gave: its records in input order, made once from the history records and read by
// every view and format of the result. Records never change once made, so they are shared: a
// copy of the result is cheap, and a view may keep pointers into a record it holds.
class ExtractionResult {
public:
    using Record = std::shared_ptr<const ResultRecord>;

    // Each record's index is its place in the list.
    static ExtractionResult fromHistory(const QList<ScrapeHistory>& entries);

    struct Placed {
        qsizetype position;
        bool replaced;
    };
    // Puts the record in input order, after every record with a smaller index; a record with
    // the same index is replaced (a page run again). Records may come in any order.
    Placed add(ResultRecord record);
    void clear() { _records.clear(); }

    const QList<Record>& records() const { return _records; }
    const ResultRecord& at(qsizetype position) const { return *_records.at(position); }
    qsizetype size() const { return _records.size(); }
    bool isEmpty() const { return _records.isEmpty(); }
    // Whether some record holds a text that is not JSON, which no JSON or CSV can carry.
    bool hasRaw() const;

private:
    QList<Record> _records;
};

} // namespace veltrane
