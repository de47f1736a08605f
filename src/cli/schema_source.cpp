/*
 * Builds a field schema from command line options or a JSON file, and finds stored templates and
 * saved schemas by id or name. Whatever is wrong with the input is raised as UsageError, so limit
 * and parse exceptions are caught here and reworded. The file path parses under a field limit
 * first and counts names in a second pass only when that fails, to tell an oversized schema from
 * malformed JSON.
 */
#include "cli/schema_source.h"

#include "cli/usage_error.h"
#include <tessivo/json_text.h>
#include <tessivo/schema_limits.h>

#include <QFile>
#include <QLocale>
#include <set>

namespace veltrane::cli::schema_source {

namespace {

// Ids are exact; names are matched regardless of letter case, and since names need not be
// unique, a name shared by several entries must be given as an id instead.
template <typename Record>
const Record& findByIdOrName(const QList<Record>& records, const QString& key, const QString& kind,
                             const QString& listCommand) {
    // Ids are tried over the whole list first, so an entry whose id equals the key wins over an
    // earlier one that merely has it as its name.
    for (const Record& record : records) {
        if (record.id() == key)
            return record;
    }
    // Pointers into the caller's list, not copies: the reference returned is valid only while that
    // list lives unchanged.
    QList<const Record*> named;
    for (const Record& record : records) {
        if (record.name().compare(key, Qt::CaseInsensitive) == 0)
            named.append(&record);
    }
    if (named.size() == 1)
        return *named.first();
    if (named.isEmpty())
        throw UsageError(QStringLiteral("No %1 has the id or name '%2' (see 'veltrane %3')")
                             .arg(kind, key, listCommand));
    QStringList ids;
    for (const Record* record : named)
        ids << record->id();
    throw UsageError(QStringLiteral("Several %1s are named '%2'; give one of their ids: %3")
                         .arg(kind, key, ids.join(QStringLiteral(", "))));
}

void requireUsableSize(const tessivo::FieldSchema& schema) {
    try {
        tessivo::requireWithinLimit(schema);
    } catch (const std::invalid_argument& error) {
        throw UsageError(QStringLiteral("The schema is too large: ") +
                         QString::fromUtf8(error.what()));
    }
}

} // namespace

tessivo::FieldSchema fromFieldOptions(const QStringList& options) {
    tessivo::FieldSchema schema;
    for (const QString& option : options) {
        // Splitting at the last colon lets a name contain colons: a:b:string gives the name a:b
        // and the type string.
        const qsizetype colon = option.lastIndexOf(u':');
        // Without a colon both parts stay empty, so that case shares the error below with an empty
        // name or type.
        const QString name = colon < 0 ? QString() : option.left(colon).trimmed();
        const QString type = colon < 0 ? QString() : option.mid(colon + 1).trimmed();
        if (name.isEmpty() || type.isEmpty())
            throw UsageError(
                QStringLiteral("--field takes NAME:TYPE, for example title:string, not '%1'")
                    .arg(option));
        // Caught here, as a usage error, rather than as a failed run in the history.
        if (!tessivo::fieldTypeNames().contains(type.toLower()))
            throw UsageError(
                QStringLiteral("--field %1: the type must be one of %2, not '%3'")
                    .arg(name, tessivo::fieldTypeNames().join(QStringLiteral(", ")), type));
        // The type check ignores letter case, but the type is handed on as it was typed.
        schema.set(name, type);
    }
    requireUsableSize(schema);
    return schema;
}

// The number of distinct names in a JSON text's top map (0 for anything else), read without
// building the value: a file too large for a schema should not cost its whole size in memory.
qsizetype topLevelNames(const std::string& text) {
    // Receives parse events instead of values. Returning false from a handler stops the parse,
    // which makes sax_parse return false as well.
    struct Counter : nlohmann::json_sax<tessivo::Json> {
        int depth = 0;
        bool topIsMap = false;
        std::set<std::string> names;

        bool value() { return true; }
        bool null() override { return value(); }
        bool boolean(bool) override { return value(); }
        bool number_integer(number_integer_t) override { return value(); }
        bool number_unsigned(number_unsigned_t) override { return value(); }
        bool number_float(number_float_t, const string_t&) override { return value(); }
        bool string(string_t&) override { return value(); }
        bool binary(binary_t&) override { return value(); }
        bool start_object(std::size_t) override {
            // Tested before the depth goes up, so only the outermost value can set this. In an
            // array of objects the first object starts at depth 1 and leaves it false.
            if (depth == 0)
                topIsMap = true;
            return ++depth <= tessivo::maxJsonDepth;
        }
        bool key(string_t& name) override {
            // Depth 1 is directly inside the outermost value; keys of nested objects come at 2 or
            // more. The set makes a repeated name count once.
            if (depth == 1)
                names.insert(name);
            return true;
        }
        bool end_object() override { return --depth, true; }
        bool start_array(std::size_t) override { return ++depth <= tessivo::maxJsonDepth; }
        bool end_array() override { return --depth, true; }
        bool parse_error(std::size_t, const std::string&,
                         const nlohmann::detail::exception&) override {
            return false;
        }
    } counter;
    const bool whole = tessivo::Json::sax_parse(text, &counter);
    // A parse that stopped early gives 0, not the names seen so far, so broken JSON is not
    // reported as having too many fields.
    return whole && counter.topIsMap ? qsizetype(counter.names.size()) : 0;
}

tessivo::FieldSchema fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(
            QStringLiteral("Cannot read the schema file %1: %2").arg(path, file.errorString()));
    const std::string text = file.readAll().toStdString();
    tessivo::Json json;
    try {
        // If this throws, json keeps its initial null value. Unless the count below explains the
        // failure, the code then falls through to the general message at the end, as it does for
        // valid JSON that is not an object.
        json = tessivo::parseJsonWithinLimits(text, size_t(tessivo::maxSchemaFields));
    } catch (const tessivo::Json::exception&) {
        // Too large to read in order, or not JSON: counting the top map's names tells which.
        const qsizetype fields = topLevelNames(text);
        if (fields > tessivo::maxSchemaFields)
            throw UsageError(
                QStringLiteral("The schema file %1 has %2 fields; a schema may have at most "
                               "1,000")
                    .arg(path, QLocale(QLocale::English).toString(fields)));
    }
    try {
        // An object that fromJson refuses with invalid_argument ends in the same message, hence
        // the empty handler.
        if (json.is_object())
            return tessivo::FieldSchema::fromJson(json);
    } catch (const std::invalid_argument&) {
    }
    throw UsageError(
        QStringLiteral("The schema file %1 must hold one JSON object mapping field names to type "
                       "names, for example {\"title\": \"string\", \"price\": \"number\"}")
            .arg(path));
}

// The result refers to an element of templates, so the caller must keep that list alive while
// using it; a temporary list would leave it dangling.
const ScrapeTemplate& findTemplate(const QList<ScrapeTemplate>& templates, const QString& key) {
    return findByIdOrName(templates, key, QStringLiteral("template"),
                          QStringLiteral("templates list"));
}

const SavedSchema& findSavedSchema(const QList<SavedSchema>& schemas, const QString& key) {
    return findByIdOrName(schemas, key, QStringLiteral("saved schema"),
                          QStringLiteral("schemas list"));
}

} // namespace veltrane::cli::schema_source
