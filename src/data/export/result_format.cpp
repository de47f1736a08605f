#include "data/export/result_format.h"

#include <tessivo/json_text.h>

namespace veltrane {

namespace {

using tessivo::Json;

Json dataOf(const ScrapeHistory& record) {
    return Json::parse(tessivo::toUtf8(record.resultData()));
}

QString asJson(const QList<ScrapeHistory>& records) {
    if (records.size() == 1)
        return records.first().resultData() + u'\n';
    Json results = Json::array();
    for (const auto& record : records)
        results.push_back(dataOf(record));
    return tessivo::compactJson(results) + u'\n';
}

QString asJsonLines(const QList<ScrapeHistory>& records) {
    QString text;
    for (const auto& record : records) {
        Json line = Json::object();
        line["url"] = tessivo::toUtf8(record.url());
        line["data"] = dataOf(record);
        if (record.errorMessage())
            line["error"] = tessivo::toUtf8(*record.errorMessage());
        text += tessivo::compactJson(line) + u'\n';
    }
    return text;
}

// A spreadsheet reads a cell that starts with one of these as a formula: a page's value
// must never become one, so such a text cell starts with a quote. Numbers stay numbers.
QString spreadsheetSafe(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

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

QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvRow(const QStringList& cells) {
    QStringList fields;
    for (const auto& cell : cells)
        fields << csvField(cell);
    return fields.join(u',') + QStringLiteral("\r\n");
}

QString asCsv(const QList<ScrapeHistory>& records, const tessivo::FieldSchema& schema) {
    QStringList header{QStringLiteral("url")};
    for (const auto& name : schema.names())
        header << spreadsheetSafe(name);
    header << QStringLiteral("error");
    QString text = csvRow(header);
    for (const auto& record : records) {
        const Json data = dataOf(record);
        QStringList cells{spreadsheetSafe(record.url())};
        for (const auto& name : schema.names()) {
            const std::string key = tessivo::toUtf8(name);
            const Json value = data.is_object() && data.contains(key) ? data[key] : Json();
            cells << (value.is_number() ? cellText(value) : spreadsheetSafe(cellText(value)));
        }
        cells << spreadsheetSafe(record.errorMessage().value_or(QString()));
        text += csvRow(cells);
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

QString formatResults(const QList<ScrapeHistory>& records, const tessivo::FieldSchema& schema,
                      OutputFormat format) {
    switch (format) {
    case OutputFormat::jsonl:
        return asJsonLines(records);
    case OutputFormat::csv:
        return asCsv(records, schema);
    case OutputFormat::json:
        break;
    }
    return asJson(records);
}

} // namespace veltrane
