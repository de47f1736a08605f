/*
 * Parses single stored texts and logs the ones that had to be skipped, for the repositories that
 * keep records as JSON.
 */
#include "data/repositories/stored_records.h"

#include <tessivo/exceptions.h>
#include <tessivo/logger.h>
#include <tessivo/schema_limits.h>

#include <stdexcept>

namespace veltrane::stored_records {

tessivo::Json parseEntry(const QString& text, const QString& key) {
    try {
        // No record has a map larger than a field schema may be.
        return tessivo::parseJsonWithinLimits(tessivo::toUtf8(text),
                                              size_t(tessivo::maxSchemaFields));
    } catch (const tessivo::Json::exception& error) {
        // Names the key in the message, so a log line tells which list holds the bad entry.
        throw std::invalid_argument("an entry stored under \"" + tessivo::toUtf8(key) +
                                    "\" is not valid JSON: " + error.what());
    }
}

void reportUnreadable(const QString& key, qsizetype index, qsizetype count,
                      const std::exception& error) {
    // The index counts from 0 and the message from 1: index 0 of 3 reads "position 1 of 3".
    tessivo::Logger::scoped(QStringLiteral("Preferences"))
        .warning(QStringLiteral("Skipped the entry at position %1 of %2 under \"%3\", kept as "
                                "stored: %4")
                     .arg(index + 1)
                     .arg(count)
                     .arg(key, tessivo::errorText(error)));
}

} // namespace veltrane::stored_records
