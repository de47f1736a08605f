/*
 * Builds history entries and words the warning about an incomplete list. The constructor sets the
 * core of an entry; the error message, run settings and listing start absent and are added by the
 * with methods, which can be chained as each returns a changed copy.
 */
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

// The id and timestamp are copied too, so the result still stands for the same entry; passing
// nullopt clears the message.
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

ScrapeHistory ScrapeHistory::withListing(std::optional<tessivo::ListingReport> listing) const {
    ScrapeHistory copy(*this);
    copy._listing = std::move(listing);
    return copy;
}

std::optional<QString> ScrapeHistory::listingWarning() const {
    if (!_listing)
        return std::nullopt;
    QStringList said;
    // No lost parts adds nothing. Three lost parts and a walkEnd text give both sentences, joined
    // by "; ".
    if (_listing->lostParts == 1)
        said << QStringLiteral("The page was cut: 1 part of it gave no records, as the model's "
                               "reply could not hold them");
    else if (_listing->lostParts > 1)
        said << QStringLiteral("The page was cut: %1 parts of it gave no records, as the model's "
                               "reply could not hold them")
                    .arg(_listing->lostParts);
    if (_listing->walkEnd)
        said << *_listing->walkEnd;
    // A listing with nothing missing gives nullopt, not an empty text, so callers can test for
    // presence alone.
    if (said.isEmpty())
        return std::nullopt;
    return said.join(QStringLiteral("; "));
}

} // namespace veltrane
