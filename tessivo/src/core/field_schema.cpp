#include <tessivo/field_schema.h>

#include <stdexcept>

namespace tessivo {

FieldSchema::FieldSchema(std::initializer_list<Entry> entries) {
    for (const auto& [name, type] : entries)
        set(name, type);
}

void FieldSchema::set(const QString& name, const QString& type) {
    for (auto& entry : _entries) {
        if (entry.first == name) {
            entry.second = type;
            return;
        }
    }
    _entries.append({name, type});
}

QStringList FieldSchema::names() const {
    QStringList result;
    for (const auto& entry : _entries)
        result << entry.first;
    return result;
}

Json FieldSchema::toJson() const {
    Json json = Json::object();
    for (const auto& [name, type] : _entries)
        json[toUtf8(name)] = toUtf8(type);
    return json;
}

FieldSchema FieldSchema::fromJson(const Json& json) {
    if (!json.is_object())
        throw std::invalid_argument("a field schema must be a JSON object");
    FieldSchema schema;
    for (const auto& [name, type] : json.items()) {
        if (!type.is_string())
            throw std::invalid_argument("the type of field \"" + name + "\" must be a text");
        schema.set(fromUtf8(name), fromUtf8(type.get<std::string>()));
    }
    return schema;
}

} // namespace tessivo
