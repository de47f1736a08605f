#pragma once

#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace veltrane::cli::listing {

// Text listings are one entry per line with tab-separated columns, easy to cut and grep;
// --json gives each record's own JSON form instead.
QString row(const QStringList& columns);

// "title:string, price:number"
QString fieldsText(const tessivo::FieldSchema& schema);

// Says on standard error how many stored entries a listing left out, if any.
void reportSkipped(int skipped);

template <typename Record> QString jsonArray(const QList<Record>& records) {
    tessivo::Json array = tessivo::Json::array();
    for (const Record& record : records)
        array.push_back(record.toJson());
    return tessivo::compactJson(array) + u'\n';
}

} // namespace veltrane::cli::listing
