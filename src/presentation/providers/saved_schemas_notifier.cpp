/*
 * Keeps the saved schemas held in memory and their rows equal to the store after each save, update
 * or delete. Each change is awaited in the store first, so a failure there leaves the list alone
 * and reaches the caller. Then afterChange() either edits a copy of the held list and shows it
 * through hold(), or reads the store again when a load is in flight. The calls meant for QML turn
 * their loose values into schemas and pass them to the Async methods.
 */
#include "presentation/providers/saved_schemas_notifier.h"

#include "presentation/providers/app_state.h"
#include "presentation/providers/record_values.h"

#include <algorithm>

namespace veltrane {

namespace {

// These must be the same roles as in rowOf(), since the model checks each row against them in
// debug builds.
const QHash<int, QByteArray> roleNames = {
    {SavedSchemasNotifier::EntryIdRole, "entryId"},
    {SavedSchemasNotifier::NameRole, "name"},
    {SavedSchemasNotifier::FieldNamesRole, "fieldNames"},
    {SavedSchemasNotifier::FieldTypesRole, "fieldTypes"},
    {SavedSchemasNotifier::FieldCountRole, "fieldCount"},
    {SavedSchemasNotifier::CreatedAtRole, "createdAt"},
    {SavedSchemasNotifier::ListModeRole, "listMode"},
};

RecordListModel::Row rowOf(const SavedSchema& schema) {
    return {{SavedSchemasNotifier::EntryIdRole, schema.id()},
            {SavedSchemasNotifier::NameRole, schema.name()},
            {SavedSchemasNotifier::FieldNamesRole, schema.schema().names()},
            {SavedSchemasNotifier::FieldTypesRole, record_values::typesOf(schema.schema())},
            {SavedSchemasNotifier::FieldCountRole, int(schema.schema().size())},
            {SavedSchemasNotifier::CreatedAtRole, record_values::toDateTime(schema.createdAt())},
            {SavedSchemasNotifier::ListModeRole, schema.listMode()}};
}

} // namespace

SavedSchemasNotifier::SavedSchemasNotifier(AppState& state, Delay delay)
    : ListNotifier(state, roleNames, std::move(delay)) {}

QCoro::Task<> SavedSchemasNotifier::fetch() {
    // Entries that could not be read are left out of the list and told as a number on the message
    // bar.
    hold(report(co_await _state.services().manageSchemasUseCase().listSchemas()));
}

QCoro::Task<> SavedSchemasNotifier::saveSchemaAsync(QString name, tessivo::FieldSchema schema,
                                                    bool listMode) {
    // One object goes to the store and then into the list, so the new row shows what the store was
    // given.
    SavedSchema saved(std::move(name), std::move(schema), std::nullopt, std::nullopt, listMode);
    co_await _state.services().manageSchemasUseCase().saveSchema(saved);
    // Read only now: a change made while the store worked is kept.
    co_await afterChange([&] {
        QList<SavedSchema> schemas = _held;
        schemas.prepend(std::move(saved));
        hold(std::move(schemas));
    });
}

QCoro::Task<> SavedSchemasNotifier::updateSchemaAsync(SavedSchema schema) {
    co_await _state.services().manageSchemasUseCase().updateSchema(schema);
    co_await afterChange([&] {
        QList<SavedSchema> schemas = _held;
        // The edited schema takes the place of the old one, so its row does not move. If the id is
        // no longer held, nothing is replaced.
        std::replace_if(
            schemas.begin(), schemas.end(),
            [&](const SavedSchema& held) { return held.id() == schema.id(); }, schema);
        hold(std::move(schemas));
    });
}

// The id is a copy, since a reference from the caller might not last until the store has answered.
QCoro::Task<> SavedSchemasNotifier::deleteSchemaAsync(QString id) {
    co_await _state.services().manageSchemasUseCase().deleteSchema(id);
    co_await afterChange([&] {
        QList<SavedSchema> schemas = _held;
        schemas.removeIf([&](const SavedSchema& held) { return held.id() == id; });
        hold(std::move(schemas));
    });
}

QCoro::QmlTask SavedSchemasNotifier::saveSchema(const QString& name, const QVariantList& fields,
                                                bool listMode) {
    return saveSchemaAsync(name, record_values::schemaFromPairs(fields), listMode);
}

QCoro::QmlTask SavedSchemasNotifier::updateSchema(const QString& id, const QString& name,
                                                  const QVariantList& fields,
                                                  const QVariant& listMode) {
    const auto schema = record_values::schemaFromPairs(fields);
    // The held entry supplies what the caller does not pass: the creation time and, when listMode
    // is undefined, the mode.
    const auto held = std::find_if(_held.cbegin(), _held.cend(),
                                   [&](const SavedSchema& saved) { return saved.id() == id; });
    if (held != _held.cend()) {
        // Copied out before the update starts, because the iterator would not survive a change to
        // _held during the wait.
        const SavedSchema edited = held->copyWith(name, schema);
        // A held schema in list mode stays so when listMode is undefined or true; false takes the
        // path below.
        if (!listMode.isValid() || listMode.toBool() == edited.listMode())
            return updateSchemaAsync(edited);
        // copyWith() is given only the name and fields, so another mode needs a new object, built
        // with the same id and creation time to remain the same entry.
        return updateSchemaAsync(SavedSchema(edited.name(), edited.schema(), edited.id(),
                                             edited.createdAt(), listMode.toBool()));
    }
    // Not held: the store leaves an unknown id alone, and so does the list.
    return updateSchemaAsync(
        SavedSchema(name, schema, id, std::nullopt, listMode.isValid() && listMode.toBool()));
}

// The one place where _held is replaced, so entries and rows cannot drift apart.
void SavedSchemasNotifier::hold(QList<SavedSchema> schemas) {
    _held = std::move(schemas);
    showRecords(_held, rowOf);
}

} // namespace veltrane
