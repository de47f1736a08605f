#include "cli/listing.h"

namespace veltrane::cli::listing {

QString row(const QStringList& columns) {
    return columns.join(u'\t') + u'\n';
}

QString fieldsText(const tessivo::FieldSchema& schema) {
    QStringList fields;
    for (const auto& [name, type] : schema)
        fields << name + u':' + type;
    return fields.join(QStringLiteral(", "));
}

} // namespace veltrane::cli::listing
