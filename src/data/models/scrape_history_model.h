#pragma once

#include "domain/entities/scrape_history.h"
#include <tessivo/json_text.h>

namespace veltrane {

// The stored form of a history entry: the same fields, plus the JSON conversions.
class ScrapeHistoryModel : public ScrapeHistory {
public:
    using ScrapeHistory::ScrapeHistory;

    static ScrapeHistoryModel fromEntity(const ScrapeHistory& history);

    // {"id","url","schema","customInstructions","resultData","timestamp"} in that order;
    // "resultData" stays a JSON text inside the record, and absent instructions are null.
    tessivo::Json toJson() const;
    // A missing or null "id" gets a new one and a missing or null "customInstructions" stays
    // absent; everything else missing, null or of the wrong kind raises std::invalid_argument.
    static ScrapeHistoryModel fromJson(const tessivo::Json& json);

private:
    explicit ScrapeHistoryModel(const ScrapeHistory& history)
        : ScrapeHistory(history) {}
};

} // namespace veltrane
