#pragma once

#include "data/export/extraction_result.h"
#include "domain/entities/scrape_history.h"
#include <tessivo/field_schema.h>

#include <QList>
#include <QString>
#include <optional>

namespace veltrane {

// The rules from a run's result to its JSON, JSON lines and CSV, and to the table's columns and
// cells, in one place for the command line and the window.

enum class OutputFormat { json, jsonl, csv };

// "json", "jsonl" or "csv"; anything else is absent.
std::optional<OutputFormat> outputFormatNamed(const QString& name);

// One record as JSON lines and a result of several URLs carry it:
// {"url":...,"index":...,"data":...}, with "error" when a failure has a reason; data is null for
// a failure and the array of a page's records in list mode.
tessivo::Json recordJson(const ResultRecord& record);
// A result as JSON text: one URL's data as it is (unless alwaysArray), else the array of its
// recordJson objects in input order. Compact, or indented by `indent` spaces as files are
// written. Numbers keep the text the model wrote.
QString resultJson(const ExtractionResult& result, int indent = -1, bool alwaysArray = false);

// The records of one run as the chosen format writes them, ending with a line break:
// - json: resultJson;
// - jsonl: one jsonLine per URL, its index its place among the records;
// - csv: resultCsv over the schema's field names.
QString formatResults(const QList<ScrapeHistory>& records, const tessivo::FieldSchema& schema,
                      OutputFormat format, bool alwaysArray = false);

// One URL's line of JSON lines output: recordJson and a line break; index is the URL's place in
// the run's input, from 0.
QString jsonLine(const ScrapeHistory& record, qsizetype index);

// The field columns of a table or CSV: the given fields in their order, then any further key
// of the records' objects in the order it first appears.
QStringList resultColumns(const ExtractionResult& result, const QStringList& fields);
// Appends to `columns` the keys of the record's objects that it does not hold yet.
void addColumnsOf(const ResultRecord& record, QStringList& columns);

// A cell of a table or CSV: its text, and whether it is a number (which is never guarded as a
// formula).
struct ResultCell {
    QString text;
    bool number = false;
    bool operator==(const ResultCell&) const = default;
};
// One record's cells under `columns`: an object's values by key; any other item in the first
// column. A value's text: nothing for null, a list of plain values as "a; b", anything deeper
// as compact JSON, numbers as written.
QList<ResultCell> rowCells(const tessivo::Json& item, const QStringList& columns);

// Control characters other than tab and line breaks taken out of a text.
QString withoutControlCharacters(const QString& text);
// A text cell a spreadsheet would read as a formula (it starts with =, +, -, @, tab or
// carriage return) gets a leading ', and loses its control characters.
QString spreadsheetSafe(const QString& raw);
// A cell as it goes to a spreadsheet: numbers as they are, texts made safe.
QString spreadsheetCell(const ResultCell& cell);
// One CSV line of cells, quoted per RFC 4180 where needed, ending with CR LF.
QString csvRow(const QStringList& cells);
// The CSV header over the field columns: "url", the columns, "error".
QString csvHeader(const QStringList& columns);
// One CSV row: the URL, the cells, the error text.
QString csvLine(const QString& url, const QList<ResultCell>& cells, const QString& error);
// A result as CSV: csvHeader over resultColumns, then a row per record of each page (none for
// an empty list), a failed page as a row with its error.
QString resultCsv(const ExtractionResult& result, const QStringList& fields);

} // namespace veltrane
