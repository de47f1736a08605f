#include "data/export/result_format.h"

#include <tessivo/control_characters.h>
#include <tessivo/json_text.h>

namespace veltrane {

namespace {

using tessivo::Json;

Json dataOf(const ScrapeHistory& record) {
    return tessivo::parseJson(tessivo::toUtf8(record.resultData()));
}

QString asJson(const QList<ScrapeHistory>& records, bool alwaysArray) {
    if (records.size() == 1 && !alwaysArray)
        return records.first().resultData() + u'\n';
    Json results = Json::array();
    for (const auto& record : records)
        results.push_back(dataOf(record));
    return tessivo::compactJson(results) + u'\n';
}

QString asJsonLines(const QList<ScrapeHistory>& records) {
    QString text;
    for (qsizetype index = 0; index < records.size(); ++index)
        text += jsonLine(records[index], index);
    return text;
}

} // namespace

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
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

namespace {

// A field's value in one cell: texts as they are, lists item by item, null as nothing.
QString cellText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return {};
    case Json::value_t::string:
        return tessivo::fromUtf8(value.get_ref<const std::string&>());
    case Json::value_t::array: {
        QStringList items;
        for (const auto& item : value)
            items << cellText(item);
        return items.join(QStringLiteral("; "));
    }
    default:
        return tessivo::compactJson(value);
    }
}

QString csvField(const QString& raw) {
    const QString text = withoutControlCharacters(raw);
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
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

namespace {

QString csvRecordRow(const QString& url, const Json& data, const tessivo::FieldSchema& schema,
                     const QString& error = {}) {
    QStringList cells{spreadsheetSafe(url)};
    for (const auto& name : schema.names()) {
        const std::string key = tessivo::toUtf8(name);
        const Json value = data.is_object() && data.contains(key) ? data[key] : Json();
        cells << (value.is_number() ? cellText(value) : spreadsheetSafe(cellText(value)));
    }
    cells << spreadsheetSafe(error);
    return csvRow(cells);
}

QString asCsv(const QList<ScrapeHistory>& records, const tessivo::FieldSchema& schema) {
    QStringList header{QStringLiteral("url")};
    for (const auto& name : schema.names())
        header << spreadsheetSafe(name);
    header << QStringLiteral("error");
    QString text = csvRow(header);
    for (const auto& record : records) {
        const Json data = dataOf(record);
        // A page's list of records: a row per record, none for an empty list.
        if (data.is_array()) {
            for (const Json& item : data)
                text += csvRecordRow(record.url(), item, schema);
        } else {
            text +=
                csvRecordRow(record.url(), data, schema, record.errorMessage().value_or(QString()));
        }
    }
    return text;
}

} // namespace

std::optional<OutputFormat> outputFormatNamed(const QString& name) {
    if (name == u"json")
        return OutputFormat::json;
    if (name == u"jsonl")
        return OutputFormat::jsonl;
    if (name == u"csv")
        return OutputFormat::csv;
    return std::nullopt;
}

QString jsonLine(const ScrapeHistory& record, qsizetype index) {
    Json line = Json::object();
    line["url"] = tessivo::toUtf8(record.url());
    line["index"] = index;
    line["data"] = dataOf(record);
    if (record.errorMessage())
        line["error"] = tessivo::toUtf8(*record.errorMessage());
    return tessivo::compactJson(line) + u'\n';
}

QString formatResults(const QList<ScrapeHistory>& records, const tessivo::FieldSchema& schema,
                      OutputFormat format, bool alwaysArray) {
    switch (format) {
    case OutputFormat::jsonl:
        return asJsonLines(records);
    case OutputFormat::csv:
        return asCsv(records, schema);
    case OutputFormat::json:
        break;
    }
    return asJson(records, alwaysArray);
}

} // namespace veltrane
