/*
 * Checks that the arguments are exactly the one word list, refusing an empty list and surplus
 * words alike.
 */
#include "cli/list_subcommand.h"

#include "cli/usage_error.h"

namespace veltrane::cli {

void requireListSubcommand(const QString& command, const QStringList& arguments) {
    if (arguments != QStringList{QStringLiteral("list")})
        throw UsageError(QStringLiteral("%1 takes the subcommand list").arg(command));
}

} // namespace veltrane::cli
