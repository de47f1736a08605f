#pragma once

#include <tessivo/date_time.h>
#include <tessivo/field_schema.h>
#include <tessivo/scraping_result.h>

#include <QString>
#include <optional>

namespace veltrane {

// One extraction of one URL, as recorded in the history. Immutable.
class ScrapeHistory {
public:
    // How the page was read, so the run can be made again as it was.
    struct RunSettings {
        bool listMode = false;
        bool useJavaScript = false;
        bool leanPageText = false;
        int followNext = 0;
        bool operator==(const RunSettings&) const = default;
    };

    // An absent id becomes a new random UUID, an absent timestamp the current time.
    ScrapeHistory(QString url, tessivo::FieldSchema schema,
                  std::optional<QString> customInstructions, QString resultData,
                  std::optional<QString> id = {}, std::optional<tessivo::Timestamp> timestamp = {});

    const QString& id() const { return _id; }
    const QString& url() const { return _url; }
    const tessivo::FieldSchema& schema() const { return _schema; }
    const std::optional<QString>& customInstructions() const { return _customInstructions; }
    // The result's JSON text, or "null" when the extraction produced no data.
    const QString& resultData() const { return _resultData; }
    // Whether the extraction produced data; a failed one's result is the text "null".
    bool hasData() const { return _resultData != u"null"; }
    tessivo::Timestamp timestamp() const { return _timestamp; }
    // Why the extraction gave no data, in one line; absent on success and in entries
    // recorded before failures kept their reason.
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    ScrapeHistory withErrorMessage(std::optional<QString> message) const;
    // Absent in entries recorded before the settings were kept.
    const std::optional<RunSettings>& runSettings() const { return _runSettings; }
    ScrapeHistory withRunSettings(std::optional<RunSettings> settings) const;
    // How a list of records was read; absent for one record and in older entries.
    const std::optional<tessivo::ListingReport>& listing() const { return _listing; }
    ScrapeHistory withListing(std::optional<tessivo::ListingReport> listing) const;
    // What the list is missing, in one line: parts the model could not answer, or the
    // page where the walk over the listing ended; absent when nothing is.
    std::optional<QString> listingWarning() const;

    bool operator==(const ScrapeHistory&) const = default;

private:
    QString _id;
    QString _url;
    tessivo::FieldSchema _schema;
    std::optional<QString> _customInstructions;
    QString _resultData;
    tessivo::Timestamp _timestamp;
    std::optional<QString> _errorMessage;
    std::optional<RunSettings> _runSettings;
    std::optional<tessivo::ListingReport> _listing;
};

} // namespace veltrane
