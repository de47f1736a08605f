#include "data/repositories/stored_records.h"

#include <tessivo/exceptions.h>
#include <tessivo/logger.h>

#include <stdexcept>

namespace veltrane::stored_records {

tessivo::Json parseEntry(const QString& text, const QString& key) {
    tessivo::Json json = tessivo::Json::parse(tessivo::toUtf8(text), nullptr, false);
    if (json.is_discarded())
        throw std::invalid_argument("an entry stored under \"" + tessivo::toUtf8(key) +
                                    "\" is not valid JSON");
    return json;
}

void reportUnreadable(const QString& key, qsizetype index, qsizetype count,
                      const std::exception& error) {
    tessivo::Logger::scoped(QStringLiteral("Preferences"))
        .warning(QStringLiteral("Skipped the entry at position %1 of %2 under \"%3\", kept as "
                                "stored: %4")
                     .arg(index + 1)
                     .arg(count)
                     .arg(key, tessivo::errorText(error)));
}

} // namespace veltrane::stored_records
