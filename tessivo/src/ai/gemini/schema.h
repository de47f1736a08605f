#pragma once

#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace tessivo::gemini {

enum class SchemaType { string, number, integer, boolean, array, object };

// One node of a response schema as the Gemini API defines it.
class Schema {
public:
    using Property = std::pair<QString, Schema>;

    static Schema string(std::optional<QString> description = {});
    static Schema number() { return Schema(SchemaType::number); }
    static Schema integer() { return Schema(SchemaType::integer); }
    static Schema boolean() { return Schema(SchemaType::boolean); }
    static Schema array(Schema items);
    static Schema object(QList<Property> properties, QStringList required);

    SchemaType type() const { return _type; }
    const std::optional<QString>& description() const { return _description; }
    const Schema* items() const { return _items.get(); }
    const QList<Property>& properties() const { return _properties; }
    const QStringList& required() const { return _required; }

    // The wire form: "type" in upper case, then "description", "items", "properties",
    // "required" where present. Objects also carry "propertyOrdering" so that the model
    // answers in the user's field order instead of alphabetically.
    Json toJson() const;

private:
    explicit Schema(SchemaType type)
        : _type(type) {}

    SchemaType _type;
    std::optional<QString> _description;
    std::shared_ptr<const Schema> _items;
    QList<Property> _properties;
    QStringList _required;
};

} // namespace tessivo::gemini
