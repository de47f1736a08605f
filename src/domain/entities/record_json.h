#pragma once

#include <tessivo/date_time.h>
#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>
#include <tessivo/scraping_result.h>

#include <QString>
#include <optional>

namespace veltrane::record_json {

// A new version-4 UUID in its canonical lower-case text.
QString newId();

// Readers for one key of a stored record. A value of the wrong kind raises
// std::invalid_argument naming the record and key; "optional" readers accept a missing key
// or null, "required" readers reject both.
void requireObject(const tessivo::Json& json, const char* record);
QString requiredText(const tessivo::Json& json, const char* record, const char* key);
std::optional<QString> optionalText(const tessivo::Json& json, const char* record, const char* key);
std::optional<bool> optionalBool(const tessivo::Json& json, const char* record, const char* key);
// A whole number from 0 to `most`.
std::optional<qint64> optionalCount(const tessivo::Json& json, const char* record, const char* key,
                                    qint64 most);
tessivo::Timestamp requiredDateTime(const tessivo::Json& json, const char* record, const char* key);
tessivo::FieldSchema requiredSchema(const tessivo::Json& json, const char* record, const char* key);

// A listing's pages as stored and written out: [{"url": ..., "items": n}, ...].
tessivo::Json pagesJson(const QList<tessivo::ListingPage>& pages);

} // namespace veltrane::record_json
