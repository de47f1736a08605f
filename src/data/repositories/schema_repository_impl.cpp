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
    const QString text = stored_records::encode(schema, std::mem_fn(&SavedSchema::toJson));
    _database.changeList(schemasKey,
                         [&](const QStringList& stored) { return QStringList{text} + stored; });
    co_return;
}

QCoro::Task<> SchemaRepositoryImpl::updateSchema(SavedSchema schema) {
    _database.changeList(schemasKey, [&](QStringList stored) -> std::optional<QStringList> {
        const qsizetype index = stored_records::indexOfFirst<SavedSchema>(
            stored, schemasKey, &SavedSchema::fromJson,
            [&](const SavedSchema& entry) { return entry.id() == schema.id(); });
        if (index < 0)
            return std::nullopt;
        stored[index] = stored_records::encode(schema, std::mem_fn(&SavedSchema::toJson));
        return stored;
    });
    co_return;
}

QCoro::Task<> SchemaRepositoryImpl::deleteSchema(QString id) {
    _database.changeList(schemasKey, [&](const QStringList& stored) {
        return stored_records::withoutMatching<SavedSchema>(
            stored, schemasKey, &SavedSchema::fromJson,
            [&](const SavedSchema& entry) { return entry.id() == id; });
    });
    co_return;
}

} // namespace veltrane
