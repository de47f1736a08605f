#include "data/repositories/schema_repository_impl.h"

#include "data/repositories/stored_records.h"

namespace veltrane {

namespace {
const QString schemasKey = QStringLiteral("saved_schemas");
}

QCoro::Task<StoredList<SavedSchema>> SchemaRepositoryImpl::readSchemas() {
    return _reader.run([database = _database] {
        auto schemas = stored_records::decode<SavedSchema>(database.readTexts(schemasKey),
                                                           schemasKey, &SavedSchema::fromJson);
        stored_records::sortNewestFirst(schemas.records, &SavedSchema::createdAt);
        return schemas;
    });
}

QCoro::Task<QList<SavedSchema>> SchemaRepositoryImpl::getSchemas() {
    co_return (co_await readSchemas()).records;
}

QCoro::Task<StoredList<SavedSchema>> SchemaRepositoryImpl::listSchemas() {
    return readSchemas();
}

QCoro::Task<> SchemaRepositoryImpl::saveSchema(SavedSchema schema) {
    QString text = stored_records::encode(schema, std::mem_fn(&SavedSchema::toJson));
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's
    // captures twice.
    ListDatabase::ListChange edit = [text = std::move(text)](const QStringList& stored) {
        return std::optional<QStringList>(QStringList{text} + stored);
    };
    co_await change(std::move(edit));
}

QCoro::Task<> SchemaRepositoryImpl::updateSchema(SavedSchema schema) {
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's
    // captures twice.
    ListDatabase::ListChange edit = [schema = std::move(schema)](QStringList stored) -> std::optional<QStringList> {
        const qsizetype index = stored_records::indexOfFirst<SavedSchema>(
            stored, schemasKey, &SavedSchema::fromJson,
            [&](const SavedSchema& entry) { return entry.id() == schema.id(); });
        if (index < 0)
            return std::nullopt;
        stored[index] = stored_records::encode(schema, std::mem_fn(&SavedSchema::toJson));
        return stored;
    };
    co_await change(std::move(edit));
}

QCoro::Task<> SchemaRepositoryImpl::deleteSchema(QString id) {
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's
    // captures twice.
    ListDatabase::ListChange edit = [id = std::move(id)](const QStringList& stored) {
        return stored_records::withoutMatching<SavedSchema>(
            stored, schemasKey, &SavedSchema::fromJson,
            [&](const SavedSchema& entry) { return entry.id() == id; });
    };
    co_await change(std::move(edit));
}

QCoro::Task<> SchemaRepositoryImpl::change(ListDatabase::ListChange change) {
    // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's captures
    // twice.
    auto write = [database = _database, change = std::move(change)]() mutable {
        database.changeList(schemasKey, change);
        return true;
    };
    co_await _reader.run(std::move(write));
}

} // namespace veltrane
