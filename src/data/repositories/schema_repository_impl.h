#pragma once

#include "data/repositories/list_database.h"
#include "data/repositories/reader_thread.h"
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
    // started together cannot lose one another. Listing reads on the reader thread.
    QCoro::Task<StoredList<SavedSchema>> readSchemas();

    // Runs a change of the stored list on the store's thread, after every read and change
    // before it.
    QCoro::Task<> change(ListDatabase::ListChange change);

    ListDatabase _database;
    ReaderThread _reader;
};

} // namespace veltrane
