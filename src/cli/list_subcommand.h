#pragma once

#include <QStringList>

namespace veltrane::cli {

// The library commands have one subcommand, list; raises UsageError for anything else.
void requireListSubcommand(const QString& command, const QStringList& arguments);

} // namespace veltrane::cli
