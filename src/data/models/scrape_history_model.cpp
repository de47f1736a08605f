#include "data/models/scrape_history_model.h"

#include "domain/entities/record_json.h"

namespace veltrane {

using namespace record_json;
using tessivo::Json;

namespace {
constexpr const char* record = "ScrapeHistory";
}

ScrapeHistoryModel ScrapeHistoryModel::fromEntity(const ScrapeHistory& history) {
    return ScrapeHistoryModel(history);
}

Json ScrapeHistoryModel::toJson() const {
    Json json = Json::object();
    json["id"] = tessivo::toUtf8(id());
    json["url"] = tessivo::toUtf8(url());
    json["schema"] = schema().toJson();
    json["customInstructions"] =
        customInstructions() ? Json(tessivo::toUtf8(*customInstructions())) : Json(nullptr);
    json["resultData"] = tessivo::toUtf8(resultData());
    json["timestamp"] = tessivo::toUtf8(tessivo::toIsoString(timestamp()));
    // Only failures carry it, so entries with data keep the form every reader knows.
    if (errorMessage())
        json["errorMessage"] = tessivo::toUtf8(*errorMessage());
    if (const auto& settings = runSettings()) {
        json["listMode"] = settings->listMode;
        json["useJavaScript"] = settings->useJavaScript;
        json["leanPageText"] = settings->leanPageText;
    }
    return json;
}

ScrapeHistoryModel ScrapeHistoryModel::fromJson(const Json& json) {
    requireObject(json, record);
    const ScrapeHistory history(
        requiredText(json, record, "url"), requiredSchema(json, record, "schema"),
        optionalText(json, record, "customInstructions"), requiredText(json, record, "resultData"),
        optionalText(json, record, "id"), requiredDateTime(json, record, "timestamp"));
    // Entries written before failures kept their reason have none, and entries written
    // before the run's settings were kept have none of those.
    const auto listMode = optionalBool(json, record, "listMode");
    const auto useJavaScript = optionalBool(json, record, "useJavaScript");
    const auto leanPageText = optionalBool(json, record, "leanPageText");
    std::optional<RunSettings> settings;
    if (listMode || useJavaScript || leanPageText)
        settings = RunSettings{listMode.value_or(false), useJavaScript.value_or(false),
                               leanPageText.value_or(false)};
    return ScrapeHistoryModel(history.withErrorMessage(optionalText(json, record, "errorMessage"))
                                  .withRunSettings(settings));
}

} // namespace veltrane
