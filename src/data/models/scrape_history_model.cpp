#include "data/models/scrape_history_model.h"

#include "domain/entities/record_json.h"

#include <stdexcept>

namespace veltrane {

using namespace record_json;
using tessivo::Json;

namespace {
constexpr const char* record = "ScrapeHistory";
// Beyond any walk a run can make; a stored number past it is not a count of ours.
constexpr qint64 maxFollowNext = 1000;
constexpr qint64 maxCount = 1'000'000'000;

std::optional<tessivo::ListingReport> listingOf(const Json& json) {
    // Every key is checked whether or not the others are there.
    const auto requests = optionalCount(json, record, "requests", maxCount);
    const auto lostParts = optionalCount(json, record, "lostParts", maxCount);
    tessivo::ListingReport listing;
    listing.requests = int(requests.value_or(0));
    listing.lostParts = int(lostParts.value_or(0));
    listing.walkEnd = optionalText(json, record, "walkEnd");
    const auto pages = json.find("pages");
    if (pages != json.end() && !pages->is_null()) {
        if (!pages->is_array())
            throw std::invalid_argument(std::string(record) + ": \"pages\" must be an array");
        for (const Json& page : *pages) {
            if (!page.is_object())
                throw std::invalid_argument(std::string(record) + ": \"pages\" must hold objects");
            listing.pages.append(
                {requiredText(page, "pages", "url"),
                 qsizetype(optionalCount(page, "pages", "items", maxCount).value_or(0))});
        }
    }
    if (!requests && !lostParts && !listing.walkEnd && listing.pages.isEmpty())
        return std::nullopt;
    return listing;
}
} // namespace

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
        if (settings->followNext > 0)
            json["followNext"] = settings->followNext;
    }
    // A list's entry says how it was read; a one-record entry keeps the form it always had.
    if (const auto& read = listing()) {
        json["requests"] = read->requests;
        if (read->lostParts > 0)
            json["lostParts"] = read->lostParts;
        if (!read->pages.isEmpty())
            json["pages"] = pagesJson(read->pages);
        if (read->walkEnd)
            json["walkEnd"] = tessivo::toUtf8(*read->walkEnd);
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
    const auto followNext = optionalCount(json, record, "followNext", maxFollowNext);
    std::optional<RunSettings> settings;
    if (listMode || useJavaScript || leanPageText)
        settings = RunSettings{listMode.value_or(false), useJavaScript.value_or(false),
                               leanPageText.value_or(false), int(followNext.value_or(0))};
    return ScrapeHistoryModel(history.withErrorMessage(optionalText(json, record, "errorMessage"))
                                  .withRunSettings(settings)
                                  .withListing(listingOf(json)));
}

} // namespace veltrane
