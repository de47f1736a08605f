#include "cli/command_parser.h"

#include "cli/usage_error.h"

namespace veltrane::cli {

CommandParser::CommandParser()
    : _help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show help."))
    , _verbose(QStringLiteral("verbose"), QStringLiteral("Log the engine's progress.")) {
    _parser.addOption(_help);
    _parser.addOption(_verbose);
}

void CommandParser::addOption(const QCommandLineOption& option) {
    _parser.addOption(option);
}

void CommandParser::parse(const QStringList& arguments) {
    // QCommandLineParser takes the program name first.
    if (!_parser.parse(QStringList{QStringLiteral("veltrane")} + arguments))
        throw UsageError(_parser.errorText());
}

} // namespace veltrane::cli
