#include "cli/listing.h"

#include "cli/console.h"
#include "domain/entities/stored_list.h"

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

void reportSkipped(int skipped) {
    if (skipped > 0)
        console::err(skippedEntriesMessage(skipped) + u'\n');
}

} // namespace veltrane::cli::listing
