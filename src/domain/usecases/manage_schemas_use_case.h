/*
 * Puts reading and changing the saved schemas behind one object that shares ownership of the
 * repository. Each call hands back the repository's own task, so the caller awaits the store's
 * work directly.
 */
#pragma once

#include "domain/repositories/schema_repository.h"

#include <memory>

namespace veltrane {

// Forwards to the schema store.
class ManageSchemasUseCase {
public:
    explicit ManageSchemasUseCase(std::shared_ptr<SchemaRepository> repository)
        : _repository(std::move(repository)) {}

    QCoro::Task<QList<SavedSchema>> getSchemas() { return _repository->getSchemas(); }
    QCoro::Task<StoredList<SavedSchema>> listSchemas() { return _repository->listSchemas(); }
    QCoro::Task<> saveSchema(SavedSchema schema) {
        return _repository->saveSchema(std::move(schema));
    }
    // The id inside the schema selects what is replaced; an unknown one changes nothing.
    QCoro::Task<> updateSchema(SavedSchema schema) {
        return _repository->updateSchema(std::move(schema));
    }
    QCoro::Task<> deleteSchema(QString id) { return _repository->deleteSchema(std::move(id)); }

private:
    std::shared_ptr<SchemaRepository> _repository;
};

} // namespace veltrane
