#include "cli/listing.h"

#include "cli/console.h"
#include "domain/entities/stored_list.h"
#include <tessivo/control_characters.h>

namespace veltrane::cli::listing {

QString row(const QStringList& columns) {
    // Names and URLs come from pages and stored files: their control characters (a tab would
    // also split the column) show escaped instead of acting on the terminal.
    QStringList shown;
    for (const QString& column : columns)
        shown << tessivo::escapeControlCharacters(QString(column).replace(u'\t', u' '));
    return shown.join(u'\t') + u'\n';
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
