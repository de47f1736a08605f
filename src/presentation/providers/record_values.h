#pragma once

#include <tessivo/date_time.h>
#include <tessivo/field_schema.h>

#include <QDateTime>
#include <QVariantList>

namespace veltrane::record_values {

// A field schema from QML's ordered pairs [[name, type], ...], in their order; a name given
// twice keeps its first place and its last type.
tessivo::FieldSchema schemaFromPairs(const QVariantList& pairs);
QVariantList pairsFromSchema(const tessivo::FieldSchema& schema);
QStringList typesOf(const tessivo::FieldSchema& schema);

QDateTime toDateTime(tessivo::Timestamp instant);

} // namespace veltrane::record_values
