#pragma once

#include "domain/entities/saved_schema.h"
#include "domain/entities/stored_list.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace veltrane {

// The user's saved field schemas.
class SchemaRepository {
public:
    virtual ~SchemaRepository() = default;

    // Newest createdAt first; entries that cannot be read are left out, and every change
    // keeps them stored as they are.
    virtual QCoro::Task<QList<SavedSchema>> getSchemas() = 0;
    // The same, with the number of entries left out.
    virtual QCoro::Task<StoredList<SavedSchema>> listSchemas() = 0;
    virtual QCoro::Task<> saveSchema(SavedSchema schema) = 0;
    // Replaces the stored schema with the same id in place; an unknown id changes nothing.
    virtual QCoro::Task<> updateSchema(SavedSchema schema) = 0;
    virtual QCoro::Task<> deleteSchema(QString id) = 0;
};

} // namespace veltrane
