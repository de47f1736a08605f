#pragma once

#include <tessivo/date_time.h>
#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>

#include <QString>
#include <optional>

namespace veltrane {

// A field schema the user saved under a name. Immutable.
class SavedSchema {
public:
    // An absent id becomes a new random UUID, an absent createdAt the current time.
    SavedSchema(QString name, tessivo::FieldSchema schema, std::optional<QString> id = {},
                std::optional<tessivo::Timestamp> createdAt = {}, bool listMode = false);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    const tessivo::FieldSchema& schema() const { return _schema; }
    tessivo::Timestamp createdAt() const { return _createdAt; }
    // The schema describes one of many records on each page.
    bool listMode() const { return _listMode; }

    // An edited copy: same id, createdAt and listMode, so it keeps its identity and its place.
    SavedSchema copyWith(QString name, tessivo::FieldSchema schema) const;

    // {"id","name","schema","createdAt"} in that order, then "listMode": true when on (so an
    // entry without it, as every entry written before the mode existed, reads as off).
    tessivo::Json toJson() const;
    // Raises std::invalid_argument when a key is missing, null or of the wrong kind.
    static SavedSchema fromJson(const tessivo::Json& json);

    bool operator==(const SavedSchema&) const = default;

private:
    QString _id;
    QString _name;
    tessivo::FieldSchema _schema;
    tessivo::Timestamp _createdAt;
    bool _listMode;
};

} // namespace veltrane
