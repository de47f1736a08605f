#include "domain/entities/scrape_history.h"

#include "domain/entities/record_json.h"

namespace veltrane {

ScrapeHistory::ScrapeHistory(QString url, tessivo::FieldSchema schema,
                             std::optional<QString> customInstructions, QString resultData,
                             std::optional<QString> id, std::optional<tessivo::Timestamp> timestamp)
    : _id(id ? std::move(*id) : record_json::newId())
    , _url(std::move(url))
    , _schema(std::move(schema))
    , _customInstructions(std::move(customInstructions))
    , _resultData(std::move(resultData))
    , _timestamp(timestamp.value_or(tessivo::currentTime())) {}

ScrapeHistory ScrapeHistory::withErrorMessage(std::optional<QString> message) const {
    ScrapeHistory copy(*this);
    copy._errorMessage = std::move(message);
    return copy;
}

ScrapeHistory ScrapeHistory::withRunSettings(std::optional<RunSettings> settings) const {
    ScrapeHistory copy(*this);
    copy._runSettings = settings;
    return copy;
}

} // namespace veltrane
