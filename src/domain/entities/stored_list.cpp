/*
 * Builds the notice telling the user how many stored entries were unreadable, with its own wording
 * for one entry.
 */
#include "domain/entities/stored_list.h"

namespace veltrane {

QString skippedEntriesMessage(int skipped) {
    // A negative count is treated like 0.
    if (skipped <= 0)
        return {};
    if (skipped == 1)
        return QStringLiteral("1 stored entry could not be read");
    return QStringLiteral("%1 stored entries could not be read").arg(skipped);
}

} // namespace veltrane
