/*
 * Builds templates and converts them to and from JSON. The constructor makes an id or a time only
 * when none is given; copyWith and fromJson pass both, so edited and reloaded templates keep
 * theirs. The readers of record_json do the checking and raise on bad input.
 */
#include "domain/entities/scrape_template.h"

#include "domain/entities/record_json.h"

namespace veltrane {

using namespace record_json;
using tessivo::Json;

namespace {
// Starts the error messages of fromJson, as in: ScrapeTemplate: "id" is missing or null.
constexpr const char* record = "ScrapeTemplate";
}

ScrapeTemplate::ScrapeTemplate(QString name, tessivo::FieldSchema schema,
                               QString customInstructions, std::optional<QString> id,
                               std::optional<tessivo::Timestamp> createdAt, bool isPredefined,
                               bool listMode)
    : _id(id ? std::move(*id) : newId())
    , _name(std::move(name))
    , _schema(std::move(schema))
    , _customInstructions(std::move(customInstructions))
    , _createdAt(createdAt.value_or(tessivo::currentTime()))
    , _isPredefined(isPredefined)
    , _listMode(listMode) {}

// The new values replace all three editable parts, so a caller changing one must pass the others
// as they are.
ScrapeTemplate ScrapeTemplate::copyWith(QString name, tessivo::FieldSchema schema,
                                        QString customInstructions) const {
    return ScrapeTemplate(std::move(name), std::move(schema), std::move(customInstructions), _id,
                          _createdAt, _isPredefined, _listMode);
}

Json ScrapeTemplate::toJson() const {
    Json json = Json::object();
    json["id"] = tessivo::toUtf8(_id);
    json["name"] = tessivo::toUtf8(_name);
    json["schema"] = _schema.toJson();
    json["customInstructions"] = tessivo::toUtf8(_customInstructions);
    json["createdAt"] = tessivo::toUtf8(tessivo::toIsoString(_createdAt));
    // Written even when false, unlike listMode, which is left out when off.
    json["isPredefined"] = _isPredefined;
    if (_listMode)
        json["listMode"] = true;
    return json;
}

ScrapeTemplate ScrapeTemplate::fromJson(const Json& json) {
    // Comes first because the readers below look up keys, which only an object has.
    requireObject(json, record);
    return ScrapeTemplate(
        requiredText(json, record, "name"), requiredSchema(json, record, "schema"),
        requiredText(json, record, "customInstructions"), requiredText(json, record, "id"),
        requiredDateTime(json, record, "createdAt"),
        optionalBool(json, record, "isPredefined").value_or(false),
        optionalBool(json, record, "listMode").value_or(false));
}

} // namespace veltrane
