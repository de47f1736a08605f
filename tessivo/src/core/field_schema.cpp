/*
 * Keeps a schema as an ordered list of field names and types in which each name stands once, and
 * converts it to and from JSON. set() upholds the uniqueness by searching the list, while the JSON
 * conversions rely on it and append directly. The count limit is checked by fromJson() and
 * requireWithinLimit(), not by set().
 */
#include <tessivo/field_schema.h>
#include <tessivo/schema_limits.h>

#include <QLocale>
#include <stdexcept>

namespace tessivo {

// A count equal to maxSchemaFields still passes. The message spells the limit out, so it has to
// change together with the constant.
void requireFieldCountWithinLimit(qsizetype count) {
    if (count > maxSchemaFields)
        throw std::invalid_argument(
            QStringLiteral("a field schema may have at most 1,000 fields, this one has %1")
                .arg(QLocale(QLocale::English).toString(count))
                .toStdString());
}

const QStringList& fieldTypeNames() {
    static const QStringList names = [] {
        QStringList all;
        for (const FieldType& type : fieldTypes)
            all << QString::fromUtf16(type.name);
        return all;
    }();
    return names;
}

const QStringList& formFieldTypeNames() {
    static const QStringList names = [] {
        QStringList offered;
        for (const FieldType& type : fieldTypes) {
            // A negative place keeps a type out of the form.
            if (type.formPlace < 0)
                continue;
            // The table need not be in form order: if place 2 comes first, the list grows to three
            // entries, and 0 and 1 stay empty until their types turn up.
            if (offered.size() <= type.formPlace)
                offered.resize(type.formPlace + 1);
            offered[type.formPlace] = QString::fromUtf16(type.name);
        }
        return offered;
    }();
    return names;
}

FieldSchema::FieldSchema(std::initializer_list<Entry> entries) {
    // A name given twice keeps its first position and takes the last type.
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

void requireWithinLimit(const FieldSchema& schema) {
    requireFieldCountWithinLimit(schema.size());
}

QStringList FieldSchema::names() const {
    QStringList result;
    for (const auto& entry : _entries)
        result << entry.first;
    return result;
}

Json FieldSchema::toJson() const {
    Json json = Json::object();
    // Names are unique already: append without the ordered map's linear search per key.
    auto& members = json.get_ref<Json::object_t&>();
    members.reserve(size_t(_entries.size()));
    for (const auto& [name, type] : _entries)
        members.std::vector<Json::object_t::value_type>::emplace_back(toUtf8(name), toUtf8(type));
    return json;
}

FieldSchema FieldSchema::fromJson(const Json& json) {
    if (!json.is_object())
        throw std::invalid_argument("a field schema must be a JSON object");
    // Checked before anything is copied, so an oversized object costs no conversion.
    requireFieldCountWithinLimit(qsizetype(json.size()));
    // A JSON object's names are unique already: appended in one pass, not one search each.
    FieldSchema schema;
    schema._entries.reserve(qsizetype(json.size()));
    for (const auto& [name, type] : json.items()) {
        if (!type.is_string())
            throw std::invalid_argument("the type of field \"" + name + "\" must be a text");
        schema._entries.append({fromUtf8(name), fromUtf8(type.get<std::string>())});
    }
    return schema;
}

} // namespace tessivo
