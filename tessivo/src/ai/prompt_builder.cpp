/*
 * Rejects an unusable field schema by throwing ArgumentError at the first bad entry, so later
 * faults go unreported; the accepted types and those the message lists come from one list.
 */
#include "ai/prompt_builder.h"

#include <tessivo/exceptions.h>
#include <tessivo/schema_limits.h>

namespace tessivo {

const QStringList& PromptBuilder::validTypes() {
    return fieldTypeNames();
}

void PromptBuilder::validateSchema(const FieldSchema& schema) {
    if (schema.isEmpty())
        throw ArgumentError(QStringLiteral("Schema cannot be empty"));
    for (const auto& [name, type] : schema) {
        if (name.isEmpty())
            throw ArgumentError(QStringLiteral("Schema field names cannot be empty"));
        // Only the schema's side is lowercased, so a name in fieldTypeNames() holding a capital
        // could never match.
        if (!validTypes().contains(type.toLower()))
            throw ArgumentError(
                QStringLiteral("Invalid schema type \"%1\" for field \"%2\". Valid types: %3")
                    .arg(type, name, validTypes().join(QStringLiteral(", "))));
    }
}

} // namespace tessivo
