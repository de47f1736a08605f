/*
 * Checks a schema in a fixed order: emptiness, then the size limit, then each field's name and
 * type. The first failure ends the check with a SchemaValidationException.
 */
#include "utils/schema_validator.h"

#include <tessivo/exceptions.h>
#include <tessivo/schema_limits.h>

#include <QStringList>

namespace tessivo {

namespace {

void validateField(const QString& name, const QString& type) {
    if (name.trimmed().isEmpty())
        throw SchemaValidationException(QStringLiteral("Schema field names cannot be empty"));
    if (type.trimmed().isEmpty())
        throw SchemaValidationException(
            QStringLiteral("Schema field type cannot be empty for field \"%1\"").arg(name));
    const QStringList& supportedTypes = fieldTypeNames();
    // Trimming and lower-casing serve the comparison alone: " String " passes wherever "string" is
    // supported, and the message quotes the type as written.
    if (!supportedTypes.contains(type.trimmed().toLower()))
        throw SchemaValidationException(
            QStringLiteral("Unsupported schema type \"%1\" for field \"%2\". Supported types: %3")
                .arg(type, name, supportedTypes.join(QStringLiteral(", "))));
}

} // namespace

void SchemaValidator::validate(const FieldSchema& schema) const {
    if (schema.isEmpty())
        throw SchemaValidationException(QStringLiteral("Schema cannot be empty"));
    try {
        requireWithinLimit(schema);
    } catch (const std::invalid_argument& error) {
        // Rethrown under the validator's own type with the text kept, so callers handle one
        // exception for a bad schema.
        throw SchemaValidationException(QString::fromUtf8(error.what()));
    }
    for (const auto& [name, type] : schema)
        validateField(name, type);
}

} // namespace tessivo
