#pragma once

#include <tessivo/date_time.h>
#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>

#include <QString>
#include <optional>

namespace veltrane {

// A field schema bundled with instructions for the model. Immutable.
class ScrapeTemplate {
public:
    // An absent id becomes a new random UUID, an absent createdAt the current time.
    ScrapeTemplate(QString name, tessivo::FieldSchema schema, QString customInstructions,
                   std::optional<QString> id = {}, std::optional<tessivo::Timestamp> createdAt = {},
                   bool isPredefined = false, bool listMode = false);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    const tessivo::FieldSchema& schema() const { return _schema; }
    const QString& customInstructions() const { return _customInstructions; }
    tessivo::Timestamp createdAt() const { return _createdAt; }
    bool isPredefined() const { return _isPredefined; }
    // The schema describes one of many records on each page.
    bool listMode() const { return _listMode; }

    // An edited copy: same id, createdAt, isPredefined and listMode.
    ScrapeTemplate copyWith(QString name, tessivo::FieldSchema schema,
                            QString customInstructions) const;

    // {"id","name","schema","customInstructions","createdAt","isPredefined"} in that order,
    // then "listMode": true when on (absent reads as off).
    tessivo::Json toJson() const;
    // Raises std::invalid_argument when a key is missing, null or of the wrong kind; only
    // "isPredefined" and "listMode" may be missing or null (false).
    static ScrapeTemplate fromJson(const tessivo::Json& json);

    bool operator==(const ScrapeTemplate&) const = default;

private:
    QString _id;
    QString _name;
    tessivo::FieldSchema _schema;
    QString _customInstructions;
    tessivo::Timestamp _createdAt;
    bool _isPredefined;
    bool _listMode;
};

} // namespace veltrane
