/*
 * Builds saved schemas and converts them to and from JSON. The constructor fills in an absent id
 * and time, while copyWith and fromJson supply both, so neither an edit nor a reload gives an
 * entry a new identity.
 */
#include "domain/entities/saved_schema.h"

#include "domain/entities/record_json.h"

namespace veltrane {

using namespace record_json;
using tessivo::Json;

namespace {
constexpr const char* record = "SavedSchema";
}

SavedSchema::SavedSchema(QString name, tessivo::FieldSchema schema, std::optional<QString> id,
                         std::optional<tessivo::Timestamp> createdAt, bool listMode)
    : _id(id ? std::move(*id) : newId())
    , _name(std::move(name))
    , _schema(std::move(schema))
    , _createdAt(createdAt.value_or(tessivo::currentTime()))
    , _listMode(listMode) {}

// Handing over _id and _createdAt keeps the constructor from making new ones.
SavedSchema SavedSchema::copyWith(QString name, tessivo::FieldSchema schema) const {
    return SavedSchema(std::move(name), std::move(schema), _id, _createdAt, _listMode);
}

Json SavedSchema::toJson() const {
    Json json = Json::object();
    json["id"] = tessivo::toUtf8(_id);
    json["name"] = tessivo::toUtf8(_name);
    json["schema"] = _schema.toJson();
    json["createdAt"] = tessivo::toUtf8(tessivo::toIsoString(_createdAt));
    if (_listMode)
        json["listMode"] = true;
    return json;
}

SavedSchema SavedSchema::fromJson(const Json& json) {
    requireObject(json, record);
    // The order in which these arguments are evaluated is not fixed, so with several bad keys any
    // one of them may be the one reported.
    return SavedSchema(requiredText(json, record, "name"), requiredSchema(json, record, "schema"),
                       requiredText(json, record, "id"),
                       requiredDateTime(json, record, "createdAt"),
                       optionalBool(json, record, "listMode").value_or(false));
}

} // namespace veltrane
