#include "cli/schema_source.h"

#include "cli/usage_error.h"
#include <tessivo/json_text.h>

#include <QFile>

namespace veltrane::cli::schema_source {

namespace {

// Ids are exact; names are matched regardless of letter case, and since names need not be
// unique, a name shared by several entries must be given as an id instead.
template <typename Record>
const Record& findByIdOrName(const QList<Record>& records, const QString& key, const QString& kind,
                             const QString& listCommand) {
    for (const Record& record : records) {
        if (record.id() == key)
            return record;
    }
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

} // namespace

tessivo::FieldSchema fromFieldOptions(const QStringList& options) {
    tessivo::FieldSchema schema;
    for (const QString& option : options) {
        const qsizetype colon = option.lastIndexOf(u':');
        const QString name = colon < 0 ? QString() : option.left(colon).trimmed();
        const QString type = colon < 0 ? QString() : option.mid(colon + 1).trimmed();
        if (name.isEmpty() || type.isEmpty())
            throw UsageError(
                QStringLiteral("--field takes NAME:TYPE, for example title:string, not '%1'")
                    .arg(option));
        schema.set(name, type);
    }
    return schema;
}

tessivo::FieldSchema fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(
            QStringLiteral("Cannot read the schema file %1: %2").arg(path, file.errorString()));
    const auto json = tessivo::Json::parse(file.readAll().toStdString(), nullptr, false);
    try {
        if (!json.is_discarded() && json.is_object())
            return tessivo::FieldSchema::fromJson(json);
    } catch (const std::invalid_argument&) {
    }
    throw UsageError(
        QStringLiteral("The schema file %1 must hold one JSON object mapping field names to type "
                       "names, for example {\"title\": \"string\", \"price\": \"number\"}")
            .arg(path));
}

const ScrapeTemplate& findTemplate(const QList<ScrapeTemplate>& templates, const QString& key) {
    return findByIdOrName(templates, key, QStringLiteral("template"),
                          QStringLiteral("templates list"));
}

const SavedSchema& findSavedSchema(const QList<SavedSchema>& schemas, const QString& key) {
    return findByIdOrName(schemas, key, QStringLiteral("saved schema"),
                          QStringLiteral("schemas list"));
}

} // namespace veltrane::cli::schema_source
