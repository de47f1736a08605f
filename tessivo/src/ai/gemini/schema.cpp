/*
 * Builds response schemas as trees of nodes and writes them in the API's JSON form. The factories
 * fill in what belongs to their type, and toJson() walks the tree recursively.
 */
#include "ai/gemini/schema.h"

namespace tessivo::gemini {

namespace {

const char* wireName(SchemaType type) {
    switch (type) {
    case SchemaType::string:
        return "STRING";
    case SchemaType::number:
        return "NUMBER";
    case SchemaType::integer:
        return "INTEGER";
    case SchemaType::boolean:
        return "BOOLEAN";
    case SchemaType::array:
        return "ARRAY";
    case SchemaType::object:
        return "OBJECT";
    }
    // Reached only by a value outside the enumeration, as the switch covers each named type.
    return "STRING";
}

Json textList(const QStringList& items) {
    Json list = Json::array();
    for (const auto& item : items)
        list.push_back(toUtf8(item));
    return list;
}

} // namespace

Schema Schema::string(std::optional<QString> description) {
    Schema node(SchemaType::string);
    node._description = std::move(description);
    return node;
}

Schema Schema::array(Schema items) {
    Schema node(SchemaType::array);
    // A Schema cannot hold another Schema by value, so the item node sits behind a pointer. Being
    // const, it can be shared by copies of the array node.
    node._items = std::make_shared<const Schema>(std::move(items));
    return node;
}

Schema Schema::object(QList<Property> properties, QStringList required) {
    Schema node(SchemaType::object);
    node._properties = std::move(properties);
    node._required = std::move(required);
    return node;
}

Json Schema::toJson() const {
    Json json = {{"type", wireName(_type)}};
    if (_description)
        json["description"] = toUtf8(*_description);
    if (_items)
        json["items"] = _items->toJson();
    if (_type != SchemaType::object)
        return json;
    Json properties = Json::object();
    for (const auto& [name, node] : _properties)
        properties[toUtf8(name)] = node.toJson();
    // Taken from the finished JSON object and not from _properties, so a name given twice is
    // listed once, just as it has one entry in "properties".
    Json ordering = Json::array();
    for (const auto& item : properties.items())
        ordering.push_back(item.key());
    json["properties"] = std::move(properties);
    json["required"] = textList(_required);
    json["propertyOrdering"] = std::move(ordering);
    return json;
}

} // namespace tessivo::gemini
