#include "data/repositories/schema_repository_impl.h"

#include "data/repositories/stored_records.h"

namespace veltrane {

namespace {
const QString schemasKey = QStringLiteral("saved_schemas");
}

QList<SavedSchema> SchemaRepositoryImpl::readSchemas() const {
    auto schemas = stored_records::decode<SavedSchema>(_preferences.readList(schemasKey),
                                                       schemasKey, &SavedSchema::fromJson);
    stored_records::sortNewestFirst(schemas, &SavedSchema::createdAt);
    return schemas;
}

void SchemaRepositoryImpl::writeSchemas(const QList<SavedSchema>& schemas) {
    _preferences.writeList(schemasKey,
                           stored_records::encode(schemas, std::mem_fn(&SavedSchema::toJson)));
}

QCoro::Task<QList<SavedSchema>> SchemaRepositoryImpl::getSchemas() {
    co_return readSchemas();
}

QCoro::Task<> SchemaRepositoryImpl::saveSchema(SavedSchema schema) {
    auto schemas = readSchemas();
    schemas.prepend(std::move(schema));
    writeSchemas(schemas);
    co_return;
}

QCoro::Task<> SchemaRepositoryImpl::updateSchema(SavedSchema schema) {
    auto schemas = readSchemas();
    const auto it = std::find_if(schemas.begin(), schemas.end(), [&](const SavedSchema& stored) {
        return stored.id() == schema.id();
    });
    if (it == schemas.end())
        co_return;
    *it = std::move(schema);
    writeSchemas(schemas);
}

QCoro::Task<> SchemaRepositoryImpl::deleteSchema(QString id) {
    auto schemas = readSchemas();
    schemas.removeIf([&](const SavedSchema& stored) { return stored.id() == id; });
    writeSchemas(schemas);
    co_return;
}

} // namespace veltrane
