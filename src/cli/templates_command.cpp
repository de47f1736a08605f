/*
 * Prints the templates, either as one JSON array or as a row of text each. The positional
 * arguments are checked before the templates are awaited, and the entries that had to be skipped
 * are reported before any output, whichever form was asked for.
 */
#include "cli/templates_command.h"

#include "cli/console.h"
#include "cli/list_subcommand.h"
#include "cli/listing.h"

namespace veltrane::cli {

QString TemplatesCommand::help() const {
    return QStringLiteral(
        "Usage: veltrane templates list [OPTIONS]\n"
        "\n"
        "The templates, a field schema with instructions each: the three built-in ones and the\n"
        "user's, one per line: id, name, built-in or user, fields (tab-separated). Use one with\n"
        "veltrane extract --template ID|NAME.\n"
        "\n"
        "Options:\n"
        "  --json      print the templates as a JSON array\n"
        "  --verbose   log the engine's progress to standard error\n"
        "  -h, --help  show this help\n");
}

void TemplatesCommand::addOptions(CommandParser& parser) const {
    parser.addOption(_json);
}

QCoro::Task<int> TemplatesCommand::run(const CommandParser& parser) {
    requireListSubcommand(QStringLiteral("templates"), parser.positionalArguments());
    const auto [templates, skipped] = co_await _services.templates.listTemplates();
    listing::reportSkipped(skipped);
    if (parser.isSet(_json)) {
        console::out(listing::jsonArray(templates));
        co_return exitSuccess;
    }
    // The rows are gathered and written in one call. With no templates the text stays empty and
    // the status is still exitSuccess.
    QString text;
    for (const auto& entry : templates)
        text += listing::row(
            {entry.id(), entry.name(),
             entry.isPredefined() ? QStringLiteral("built-in") : QStringLiteral("user"),
             listing::fieldsText(entry.schema())});
    console::out(text);
    co_return exitSuccess;
}

} // namespace veltrane::cli
