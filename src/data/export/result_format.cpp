/*
 * Writes results as JSON, JSON Lines or CSV. The JSON forms build on recordJson, except for a lone
 * result, which may be written as its bare value, and a listing over pages, which becomes a line
 * per page. CSV gathers its columns first, from the schema's names and then from the keys the
 * items hold, and turns each item into cells in that order. Cell text loses its control
 * characters, text cells get the formula guard, and quoting comes last, so that the guard's prefix
 * lies inside the quotes.
 */
#include "data/export/result_format.h"

#include "data/export/result_json.h"
#include "domain/entities/record_json.h"

#include <tessivo/control_characters.h>

#include <algorithm>

namespace veltrane {

using tessivo::Json;

std::optional<OutputFormat> outputFormatNamed(const QString& name) {
    if (name == u"json")
        return OutputFormat::json;
    if (name == u"jsonl")
        return OutputFormat::jsonl;
    if (name == u"csv")
        return OutputFormat::csv;
    return std::nullopt;
}

Json recordJson(const ResultRecord& record) {
    Json line = Json::object();
    line["url"] = tessivo::toUtf8(record.url);
    line["index"] = record.index;
    // A raw text is not JSON, so its data is written as null.
    line["data"] = record.raw ? Json() : record.data;
    // A failure without a known reason gets no error key, unlike CSV, which says "No data" through
    // errorText().
    if (record.error && record.failed())
        line["error"] = tessivo::toUtf8(*record.error);
    if (!record.pages.isEmpty())
        line["pages"] = record_json::pagesJson(record.pages);
    if (record.warning)
        line["warning"] = tessivo::toUtf8(*record.warning);
    return line;
}

namespace {

// A listing read over pages is a line per page, each with the page's URL and items, so every
// item stays beside the page it came from and the lines keep their one shape.
QString pageLines(const ResultRecord& record) {
    QString text;
    const QList<qsizetype> counts = record.itemsPerPage();
    // Runs on across the pages: with counts of 3 and 2, the first line takes items 0 to 2 and the
    // second 3 and 4. The data must be an array, which jsonLine checks; the counts add up to its
    // size, so the index stays within it. A page that gave nothing still gets a line, with an
    // empty array.
    size_t at = 0;
    for (qsizetype n = 0; n < record.pages.size(); ++n) {
        const auto& page = record.pages[n];
        Json items = Json::array();
        for (qsizetype i = 0; i < counts[n]; ++i)
            items.push_back(record.data[at++]);
        Json line = Json::object();
        line["url"] = tessivo::toUtf8(page.url);
        line["index"] = record.index;
        line["page"] = n + 1;
        line["data"] = std::move(items);
        // The warning concerns the whole listing, so it is written once, on the last page's line.
        if (n + 1 == record.pages.size() && record.warning)
            line["warning"] = tessivo::toUtf8(*record.warning);
        text += result_json::write(line) + u'\n';
    }
    return text;
}

} // namespace

QString resultJson(const ExtractionResult& result, int indent, bool alwaysArray) {
    // A lone result is the extracted value itself, without URL, index, error or warning; a failure
    // or a raw text is written as null.
    if (result.size() == 1 && !alwaysArray)
        return result_json::write(result.at(0).raw ? Json() : result.at(0).data, indent);
    Json records = Json::array();
    for (const auto& record : result.records())
        records.push_back(recordJson(*record));
    return result_json::write(records, indent);
}

QString jsonLine(const ScrapeHistory& record, qsizetype index) {
    const ResultRecord read = ResultRecord::fromHistory(record, index);
    // A listing whose data is not an array cannot be shared out over its pages, so it stays one
    // line, with the pages listed in it.
    if (!read.pages.isEmpty() && !read.raw && read.data.is_array())
        return pageLines(read);
    return result_json::write(recordJson(read)) + u'\n';
}

QString formatResults(const QList<ScrapeHistory>& records, const tessivo::FieldSchema& schema,
                      OutputFormat format, bool alwaysArray) {
    switch (format) {
    case OutputFormat::jsonl: {
        QString text;
        for (qsizetype index = 0; index < records.size(); ++index)
            text += jsonLine(records[index], index);
        return text;
    }
    case OutputFormat::csv:
        return resultCsv(ExtractionResult::fromHistory(records), schema.names());
    case OutputFormat::json:
        break;
    }
    return resultJson(ExtractionResult::fromHistory(records), -1, alwaysArray) + u'\n';
}

void addColumnsOf(const ResultRecord& record, QStringList& columns) {
    for (const Json* item : record.items()) {
        if (!item->is_object())
            continue;
        // New keys go behind the columns already there, in the order they are met: fields a and b
        // with an item holding c and a give a, b, c.
        for (const auto& [key, value] : item->items()) {
            const QString name = tessivo::fromUtf8(key);
            if (!columns.contains(name))
                columns << name;
        }
    }
}

QStringList resultColumns(const ExtractionResult& result, const QStringList& fields) {
    QStringList columns = fields;
    for (const auto& record : result.records())
        addColumnsOf(*record, columns);
    return columns;
}

namespace {

QString cellText(const Json& value) {
    if (value.is_null())
        return {};
    // A list of plain values is joined, so a list of a and b reads "a; b", and an empty list gives
    // an empty cell. One nested object or list within it sends the whole value to displayText
    // instead.
    if (value.is_array() && std::none_of(value.begin(), value.end(),
                                         [](const Json& item) { return item.is_structured(); })) {
        QStringList items;
        for (const Json& item : value)
            items << result_json::displayText(item);
        return items.join(QStringLiteral("; "));
    }
    return result_json::displayText(value);
}

// Numbers with a fraction or exponent are held as their text (result_json::parse).
bool isNumber(const Json& value) {
    return value.is_number() || value.is_binary();
}

} // namespace

QList<ResultCell> rowCells(const Json& item, const QStringList& columns) {
    QList<ResultCell> cells(columns.size());
    // A value that is not an object has no keys to match, so it goes into the first column. The
    // row has a cell for each column either way, and a key the item lacks leaves its cell empty.
    if (!item.is_object()) {
        if (!cells.isEmpty())
            cells[0] = {cellText(item), isNumber(item)};
        return cells;
    }
    for (qsizetype column = 0; column < columns.size(); ++column) {
        const auto found = item.find(tessivo::toUtf8(columns[column]));
        if (found != item.end())
            cells[column] = {cellText(*found), isNumber(*found)};
    }
    return cells;
}

// Tab and line breaks are text a cell may hold; other control characters (escape
// sequences, bells, NULs from a page) would act on the terminal or program that shows it.
QString withoutControlCharacters(const QString& text) {
    if (!tessivo::hasControlCharacter(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!tessivo::isControlCharacter(code) || code == u'\t' || code == u'\n' || code == u'\r')
            kept += c;
    }
    return kept;
}

// A spreadsheet reads a cell that starts with one of these as a formula: a page's value
// must never become one, so such a text cell starts with a quote. Numbers stay numbers.
QString spreadsheetSafe(const QString& raw) {
    // Stripped first, so that a control character cannot hide a formula start.
    const QString text = withoutControlCharacters(raw);
    // Tab and carriage return are listed because the stripping above keeps them. The text =1+1
    // becomes '=1+1.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

QString spreadsheetCell(const ResultCell& cell) {
    // The number -5 stays as it is, while the text -5 becomes '-5.
    return cell.number ? cell.text : spreadsheetSafe(cell.text);
}

namespace {

QString csvField(const QString& raw) {
    // Number cells come here without passing through spreadsheetSafe, so the stripping is done
    // here too; doing it twice changes nothing.
    const QString text = withoutControlCharacters(raw);
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    // Each quote is doubled before the outer ones are added: a "b", c becomes "a ""b"", c".
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString csvRow(const QStringList& cells) {
    QStringList fields;
    for (const auto& cell : cells)
        fields << csvField(cell);
    return fields.join(u',') + QStringLiteral("\r\n");
}

QString csvHeader(const QStringList& columns) {
    QStringList header{QStringLiteral("url")};
    // Column names may be keys taken from the extracted data, so they get the same guard as text
    // cells.
    for (const auto& name : columns)
        header << spreadsheetSafe(name);
    header << QStringLiteral("error");
    return csvRow(header);
}

QString csvLine(const QString& url, const QList<ResultCell>& cells, const QString& error) {
    QStringList line{spreadsheetSafe(url)};
    for (const ResultCell& cell : cells)
        line << spreadsheetCell(cell);
    line << spreadsheetSafe(error);
    return csvRow(line);
}

QString resultCsv(const ExtractionResult& result, const QStringList& fields) {
    // The columns of all records must be known before the first row, since the header and every
    // row share them.
    const QStringList columns = resultColumns(result, fields);
    QString text = csvHeader(columns);
    for (const auto& record : result.records()) {
        if (record->failed()) {
            // A failure keeps a row of its own, with empty cells between the URL and the reason.
            text += csvLine(record->url, QList<ResultCell>(columns.size()), record->errorText());
            continue;
        }
        const QStringList urls = record->itemUrls();
        const QList<const Json*> items = record->items();
        // An empty list or a raw text has no items and so adds no row.
        for (qsizetype i = 0; i < items.size(); ++i)
            text += csvLine(urls[i], rowCells(*items[i], columns), QString());
    }
    return text;
}

} // namespace veltrane
