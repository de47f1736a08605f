/*
 * Prints the saved field schemas, one per line or as a JSON array. run checks the subcommand
 * before it touches the store, awaits the list together with the number of entries that were
 * skipped, and reports that number apart from the listing.
 */
#include "cli/schemas_command.h"

#include "cli/console.h"
#include "cli/list_subcommand.h"
#include "cli/listing.h"

namespace veltrane::cli {

QString SchemasCommand::help() const {
    return QStringLiteral(
        "Usage: veltrane schemas list [OPTIONS]\n"
        "\n"
        "The field schemas saved in the app, newest first, one per line: id, name, fields\n"
        "(tab-separated). Use one with veltrane extract --saved-schema ID|NAME.\n"
        "\n"
        "Options:\n"
        "  --json      print the schemas as a JSON array\n"
        "  --verbose   log the engine's progress to standard error\n"
        "  -h, --help  show this help\n");
}

void SchemasCommand::addOptions(CommandParser& parser) const {
    parser.addOption(_json);
}

QCoro::Task<int> SchemasCommand::run(const CommandParser& parser) {
    requireListSubcommand(QStringLiteral("schemas"), parser.positionalArguments());
    const auto [schemas, skipped] = co_await _services.schemas.listSchemas();
    listing::reportSkipped(skipped);
    if (parser.isSet(_json)) {
        // With no schemas this still prints an empty array, so a reader of the JSON form needs no
        // special case; the text form prints nothing.
        console::out(listing::jsonArray(schemas));
        co_return exitSuccess;
    }
    QString text;
    for (const auto& schema : schemas)
        text += listing::row({schema.id(), schema.name(), listing::fieldsText(schema.schema())});
    console::out(text);
    co_return exitSuccess;
}

} // namespace veltrane::cli
