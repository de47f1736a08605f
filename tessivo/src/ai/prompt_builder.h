#pragma once

#include <tessivo/field_schema.h>

#include <QStringList>

namespace tessivo {

class PromptBuilder {
public:
    // The type names a field may have, in the order the error message lists them.
    static const QStringList& validTypes();

    // Raises ArgumentError for an empty schema, an empty field name or an unknown type name
    // (letter case is ignored, white space is not).
    static void validateSchema(const FieldSchema& schema);
};

} // namespace tessivo
