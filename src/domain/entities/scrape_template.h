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
                   bool isPredefined = false);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    const tessivo::FieldSchema& schema() const { return _schema; }
    const QString& customInstructions() const { return _customInstructions; }
    tessivo::Timestamp createdAt() const { return _createdAt; }
    bool isPredefined() const { return _isPredefined; }

    // An edited copy: same id, createdAt and isPredefined.
    ScrapeTemplate copyWith(QString name, tessivo::FieldSchema schema,
                            QString customInstructions) const;

    // {"id","name","schema","customInstructions","createdAt","isPredefined"} in that order.
    tessivo::Json toJson() const;
    // Raises std::invalid_argument when a key is missing, null or of the wrong kind; only
    // "isPredefined" may be missing or null (false).
    static ScrapeTemplate fromJson(const tessivo::Json& json);

    bool operator==(const ScrapeTemplate&) const = default;

private:
    QString _id;
    QString _name;
    tessivo::FieldSchema _schema;
    QString _customInstructions;
    tessivo::Timestamp _createdAt;
    bool _isPredefined;
};

} // namespace veltrane
