/*
 * Converts field schemas and timestamps between the library's types and the ones QML can use.
 */
#include "presentation/providers/record_values.h"

namespace veltrane::record_values {

tessivo::FieldSchema schemaFromPairs(const QVariantList& pairs) {
    tessivo::FieldSchema schema;
    for (const QVariant& pair : pairs) {
        const QVariantList entry = pair.toList();
        // An entry that is not a pair is passed over, and the rest are still read.
        if (entry.size() == 2)
            schema.set(entry[0].toString(), entry[1].toString());
    }
    return schema;
}

QVariantList pairsFromSchema(const tessivo::FieldSchema& schema) {
    QVariantList pairs;
    // Wrapped in a QVariant so that the pair is added as one nested element; a bare list would
    // have its two items joined on.
    for (const auto& [name, type] : schema)
        pairs.append(QVariant(QVariantList{name, type}));
    return pairs;
}

QStringList typesOf(const tessivo::FieldSchema& schema) {
    QStringList types;
    for (const auto& entry : schema)
        types << entry.second;
    return types;
}

QDateTime toDateTime(tessivo::Timestamp instant) {
    // Anything finer than a millisecond is cut off, and the QDateTime is in local time.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count());
}

} // namespace veltrane::record_values
