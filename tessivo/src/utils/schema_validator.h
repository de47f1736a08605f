#pragma once

#include <tessivo/field_schema.h>

namespace tessivo {

// Decides whether a field schema may be sent to the model.
class SchemaValidator {
public:
    // Raises SchemaValidationException for the first problem in field order; never changes
    // the schema.
    void validate(const FieldSchema& schema) const;
};

} // namespace tessivo
