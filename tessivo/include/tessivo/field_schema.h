#pragma once

#include <tessivo/json_text.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>

namespace tessivo {

// A type name a field may have.
struct FieldType {
    const char16_t* name;
    // Its place in the short list that forms offer (the window's type list), from 0; -1 when
    // it is not offered there, for types that are only a string with a hint to the model.
    int formPlace;
};

// Every type the engine accepts, in the order messages list them. The one table of field
// types: the validators, the command line's help and the window's type list read it.
inline constexpr std::array<FieldType, 10> fieldTypes{{{u"string", 0},
                                                       {u"number", 1},
                                                       {u"integer", -1},
                                                       {u"boolean", 2},
                                                       {u"array", 4},
                                                       {u"object", 3},
                                                       {u"date", -1},
                                                       {u"url", -1},
                                                       {u"email", -1},
                                                       {u"text", -1}}};

// The names of fieldTypes, in its order.
const QStringList& fieldTypeNames();
// The types forms offer, in their places: string, number, boolean, object, array.
const QStringList& formFieldTypeNames();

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
