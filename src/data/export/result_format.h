#pragma once

#include "domain/entities/scrape_history.h"
#include <tessivo/field_schema.h>

#include <QList>
#include <QString>
#include <optional>

namespace veltrane {

enum class OutputFormat { json, jsonl, csv };

// "json", "jsonl" or "csv"; anything else is absent.
std::optional<OutputFormat> outputFormatNamed(const QString& name);

// The records of one run as the chosen format writes them, ending with a line break:
// - json: the result text the app shows (one URL: its text, unless alwaysArray; several: a
//   JSON array);
// - jsonl: one jsonLine per URL, its index its place among the records;
// - csv: a header of "url", the schema's field names and "error", then one row per URL, or one
//   per record for a page's list of records (none for an empty list), lists joined with "; ",
//   quoted per RFC 4180; a text cell starting with =, +, -, @, tab or carriage
//   return gets a leading ' so that spreadsheets do not run it as a formula.
QString formatResults(const QList<ScrapeHistory>& records, const tessivo::FieldSchema& schema,
                      OutputFormat format, bool alwaysArray = false);

// Control characters other than tab and line breaks taken out of a text.
QString withoutControlCharacters(const QString& text);
// A text cell a spreadsheet would read as a formula (it starts with =, +, -, @, tab or
// carriage return) gets a leading ', and loses its control characters.
QString spreadsheetSafe(const QString& raw);
// One CSV line of cells, quoted per RFC 4180 where needed, ending with CR LF.
QString csvRow(const QStringList& cells);

// One URL's line of JSON lines output: {"url":...,"index":...,"data":...} (data is the array
// of a page's records in list mode), with "error" when a failure has a reason; index is the
// URL's place in the run's input, from 0.
QString jsonLine(const ScrapeHistory& record, qsizetype index);

} // namespace veltrane
