#pragma once

#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <utility>

namespace tessivo {

// The user's field schema: field names in the user's order, each with a type name.
class FieldSchema {
public:
    using Entry = std::pair<QString, QString>;

    FieldSchema() = default;
    FieldSchema(std::initializer_list<Entry> entries);

    // Replaces the type of an existing name in place, or appends a new field.
    void set(const QString& name, const QString& type);

    const QList<Entry>& entries() const { return _entries; }
    QStringList names() const;
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

    // {"name": "type", ...} in field order.
    Json toJson() const;
    // Reads an object whose values are texts; anything else raises std::invalid_argument.
    static FieldSchema fromJson(const Json& json);

    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    bool operator==(const FieldSchema&) const = default;

private:
    QList<Entry> _entries;
};

} // namespace tessivo
