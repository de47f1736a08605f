/*
 * Reads typed values out of stored JSON records and reports bad ones by record and key. The
 * optional readers go through present, which treats a missing key and null alike; the required
 * ones go through required, which rejects both. Problems found in a key's value end in fail, so
 * the messages share one form, while requireObject checks the record as a whole and should run
 * before its keys are read.
 */
#include "domain/entities/record_json.h"

#include <QUuid>
#include <stdexcept>

namespace veltrane::record_json {

using tessivo::Json;

namespace {

// Gives messages such as: SavedSchema: "name" is missing or null. As it never returns, callers
// need no return after it.
[[noreturn]] void fail(const char* record, const char* key, const std::string& problem) {
    throw std::invalid_argument(std::string(record) + ": \"" + key + "\" " + problem);
}

// The value under key, or nullptr when it is missing or null.
const Json* present(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    // Points into json itself, so the pointer holds only while json lives unchanged.
    return &*it;
}

const Json& required(const Json& json, const char* record, const char* key) {
    const Json* value = present(json, key);
    if (!value)
        fail(record, key, "is missing or null");
    return *value;
}

QString text(const Json& value, const char* record, const char* key) {
    if (!value.is_string())
        fail(record, key, std::string("must be a text, found ") + value.type_name());
    return tessivo::fromUtf8(value.get_ref<const std::string&>());
}

} // namespace

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void requireObject(const Json& json, const char* record) {
    if (!json.is_object())
        throw std::invalid_argument(std::string(record) +
                                    ": a stored record must be a JSON "
                                    "object, found " +
                                    json.type_name());
}

QString requiredText(const Json& json, const char* record, const char* key) {
    return text(required(json, record, key), record, key);
}

std::optional<QString> optionalText(const Json& json, const char* record, const char* key) {
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    // Only absence gives nullopt; a value that is there but is not a text still raises.
    return text(*value, record, key);
}

std::optional<bool> optionalBool(const Json& json, const char* record, const char* key) {
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(record, key, std::string("must be a boolean, found ") + value->type_name());
    return value->get<bool>();
}

std::optional<qint64> optionalCount(const Json& json, const char* record, const char* key,
                                    qint64 most) {
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    // Goes by the stored number type, so 3.0 is refused although its value is whole.
    if (!value->is_number_integer())
        fail(record, key, std::string("must be a whole number, found ") + value->type_name());
    // Read as signed and unsigned alike: a count past qint64 is out of range, not negative.
    if (value->is_number_unsigned() ? value->get<quint64>() > quint64(most)
                                    : value->get<qint64>() < 0 || value->get<qint64>() > most)
        fail(record, key, "is out of range: " + value->dump());
    // The range check has already kept the unsigned value at or below most, so the cast to qint64
    // cannot overflow.
    return value->is_number_unsigned() ? qint64(value->get<quint64>()) : value->get<qint64>();
}

Json pagesJson(const QList<tessivo::ListingPage>& pages) {
    // Starts as an array so that an empty list gives [] and not null.
    Json json = Json::array();
    for (const auto& page : pages)
        json.push_back({{"url", tessivo::toUtf8(page.url)}, {"items", page.items}});
    return json;
}

tessivo::Timestamp requiredDateTime(const Json& json, const char* record, const char* key) {
    const QString value = requiredText(json, record, key);
    const auto instant = tessivo::parseIsoString(value);
    // The message quotes the text that failed to parse; a missing value or one of another kind has
    // already been reported by requiredText.
    if (!instant)
        fail(record, key, "is not an ISO-8601 date-time: " + tessivo::toUtf8(value));
    return *instant;
}

tessivo::FieldSchema requiredSchema(const Json& json, const char* record, const char* key) {
    const Json& value = required(json, record, key);
    // Raises the schema's own error again with the record and key in front; exceptions of other
    // types pass through unchanged.
    try {
        return tessivo::FieldSchema::fromJson(value);
    } catch (const std::invalid_argument& error) {
        fail(record, key, std::string("is not a field schema: ") + error.what());
    }
}

} // namespace veltrane::record_json
