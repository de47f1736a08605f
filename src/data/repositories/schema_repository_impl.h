#pragma once

#include "data/repositories/preferences_store.h"
#include "domain/repositories/schema_repository.h"

namespace veltrane {

// Saved schemas as compact JSON texts under "saved_schemas", newest first.
class SchemaRepositoryImpl : public SchemaRepository {
public:
    QCoro::Task<QList<SavedSchema>> getSchemas() override;
    QCoro::Task<StoredList<SavedSchema>> listSchemas() override;
    QCoro::Task<> saveSchema(SavedSchema schema) override;
    QCoro::Task<> updateSchema(SavedSchema schema) override;
    QCoro::Task<> deleteSchema(QString id) override;

private:
    // Each change reads, edits and writes the list with no await in between, so two changes
    // started together cannot lose one another.
    StoredList<SavedSchema> readSchemas() const;

    PreferencesStore _preferences;
};

} // namespace veltrane
