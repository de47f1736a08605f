#pragma once

#include "cli/command_parser.h"
#include "cli/usage_error.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace veltrane::cli {

// One subcommand of veltrane: its options, its --help text and its run.
class Command {
public:
    virtual ~Command() = default;

    virtual QString help() const = 0;
    virtual void addOptions(CommandParser& parser) const = 0;
    // The exit status; raises UsageError for a command line it cannot run.
    virtual QCoro::Task<int> run(const CommandParser& parser) = 0;
};

} // namespace veltrane::cli
