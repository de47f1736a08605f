#include "domain/entities/saved_schema.h"

#include "domain/entities/record_json.h"

namespace veltrane {

using namespace record_json;
using tessivo::Json;

namespace {
constexpr const char* record = "SavedSchema";
}

SavedSchema::SavedSchema(QString name, tessivo::FieldSchema schema, std::optional<QString> id,
                         std::optional<tessivo::Timestamp> createdAt)
    : _id(id ? std::move(*id) : newId())
    , _name(std::move(name))
    , _schema(std::move(schema))
    , _createdAt(createdAt.value_or(tessivo::currentTime())) {}

SavedSchema SavedSchema::copyWith(QString name, tessivo::FieldSchema schema) const {
    return SavedSchema(std::move(name), std::move(schema), _id, _createdAt);
}

Json SavedSchema::toJson() const {
    Json json = Json::object();
    json["id"] = tessivo::toUtf8(_id);
    json["name"] = tessivo::toUtf8(_name);
    json["schema"] = _schema.toJson();
    json["createdAt"] = tessivo::toUtf8(tessivo::toIsoString(_createdAt));
    return json;
}

SavedSchema SavedSchema::fromJson(const Json& json) {
    requireObject(json, record);
    return SavedSchema(requiredText(json, record, "name"), requiredSchema(json, record, "schema"),
                       requiredText(json, record, "id"),
                       requiredDateTime(json, record, "createdAt"));
}

} // namespace veltrane
