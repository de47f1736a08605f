/*
 * Carries out the history subcommands on the stored extraction history. run picks the subcommand
 * from the positional arguments and checks that the options fit it, then awaits the matching
 * private coroutine, which calls a use case from the services and writes the outcome. Entries go
 * through console::out as text or JSON, while confirmations go through console::err, so piped
 * output holds entries alone. Wrong input, an unknown id included, is raised as UsageError instead
 * of being returned as an exit code.
 */
#include "cli/history_command.h"

#include "cli/console.h"
#include "cli/listing.h"
#include "cli/usage_error.h"
#include "data/models/scrape_history_model.h"
#include <tessivo/control_characters.h>
#include <tessivo/json_text.h>

#include <limits>

namespace veltrane::cli {

namespace {

// An entry counts as failed when it holds no data; no separate error state is consulted.
QString statusText(const ScrapeHistory& entry) {
    return !entry.hasData() ? QStringLiteral("failed") : QStringLiteral("ok");
}

// Indents the stored result by two spaces per level. Text that does not parse as JSON is returned
// unchanged, so a damaged or plain-text result can still be read.
QString prettyResult(const QString& resultData) {
    const auto json = tessivo::parseJsonOrDiscarded(tessivo::toUtf8(resultData));
    return json.is_discarded() ? resultData : tessivo::fromUtf8(json.dump(2));
}

// For reading at a terminal: whatever a page or a stored file put in it shows escaped.
QString details(const ScrapeHistory& entry) {
    // All six values go into one arg call, which fills the places in a single pass. With chained
    // calls, a %1 inside a URL or an instruction would be taken for a place to fill.
    return tessivo::escapeControlCharacters(
        QStringLiteral("id: %1\nurl: %2\ntime: %3\nschema: %4\ninstructions: %5\nresult:\n%6\n")
            .arg(entry.id(), entry.url(), tessivo::toIsoString(entry.timestamp()),
                 listing::fieldsText(entry.schema()),
                 entry.customInstructions().value_or(QString()), prettyResult(entry.resultData())));
}

// An absent option gives nullopt, which list tells apart from a number. toInt clears the flag for
// text such as 2.5 or abc and for values outside int, and the lower bound turns away 0 and
// negatives, so a returned limit is at least 1.
std::optional<int> limitOf(const CommandParser& parser, const QCommandLineOption& option) {
    if (!parser.isSet(option))
        return std::nullopt;
    bool whole = false;
    const int limit = parser.value(option).toInt(&whole);
    if (!whole || limit < 1)
        throw UsageError(QStringLiteral("--limit takes a whole number of 1 or more, not '%1'")
                             .arg(parser.value(option)));
    return limit;
}

// The list still starts with the subcommand itself, so a well-formed call has exactly two
// arguments and the id is the second. A missing id and a surplus argument both raise.
QString requireId(const QStringList& arguments, const QString& subcommand) {
    if (arguments.size() != 2)
        throw UsageError(
            QStringLiteral("history %1 takes one ID (see veltrane history list)").arg(subcommand));
    return arguments[1];
}

} // namespace

QString HistoryCommand::help() const {
    return QStringLiteral(
        "Usage: veltrane history list|show ID|delete ID|clear [OPTIONS]\n"
        "\n"
        "The extraction history that the app and veltrane extract record, newest first.\n"
        "\n"
        "  list        one entry per line: id, time, ok or failed, URL (tab-separated)\n"
        "  show ID     one entry with its schema, instructions and result\n"
        "  delete ID   remove one entry\n"
        "  clear       remove every entry\n"
        "\n"
        "Options:\n"
        "  --json      print entries as JSON (list: an array; show: one object)\n"
        "  --limit N   list: the N newest entries only\n"
        "  --search TEXT\n"
        "              list: only entries whose URL, instructions or a field name contain\n"
        "              TEXT, whatever the letter case\n"
        "  --verbose   log the engine's progress to standard error\n"
        "  -h, --help  show this help\n");
}

void HistoryCommand::addOptions(CommandParser& parser) const {
    parser.addOption(_json);
    parser.addOption(_limit);
    parser.addOption(_search);
}

QCoro::Task<int> HistoryCommand::run(const CommandParser& parser) {
    const QStringList arguments = parser.positionalArguments();
    // value(0) gives an empty string when there are no arguments, so the comparisons below simply
    // fail and the last throw reports it.
    const QString subcommand = arguments.value(0);
    const bool asJson = parser.isSet(_json);
    if (subcommand == u"list" && arguments.size() == 1)
        co_return co_await list(asJson, limitOf(parser, _limit), parser.value(_search));
    // Reached only when the plain list form did not match, so either option here belongs to some
    // other call and is refused instead of being silently ignored.
    if (parser.isSet(_limit) || parser.isSet(_search))
        throw UsageError(QStringLiteral("--limit and --search go with history list"));
    // The id is a temporary passed by reference to a coroutine. It stays alive because the
    // co_await is in the same full expression; storing the task and awaiting it later would leave
    // the reference dangling.
    if (subcommand == u"show")
        co_return co_await show(requireId(arguments, subcommand), asJson);
    if (subcommand == u"delete")
        co_return co_await remove(requireId(arguments, subcommand));
    if (subcommand == u"clear" && arguments.size() == 1)
        co_return co_await clear();
    throw UsageError(arguments.isEmpty()
                         ? QStringLiteral("history needs list, show ID, delete ID or clear")
                         : QStringLiteral("history takes list, show ID, delete ID or clear, not "
                                          "'%1'")
                               .arg(arguments.join(u' ')));
}

QCoro::Task<int> HistoryCommand::list(bool asJson, std::optional<int> limit, QString search) {
    QList<ScrapeHistory> history;
    int skipped = 0;
    // With neither filter the whole history is read by list; otherwise one page is queried. An
    // empty search text counts as no search.
    if (!limit && search.isEmpty()) {
        auto listed = co_await _services.getHistory.list();
        history = std::move(listed.records);
        skipped = listed.skipped;
    } else {
        ScraperRepository::HistoryQuery query;
        query.search = std::move(search);
        // A search without a limit asks for the largest int, so that every match fits on the one
        // page.
        query.limit = limit.value_or(std::numeric_limits<int>::max());
        auto page = co_await _services.getHistory.page(std::move(query));
        history = std::move(page.records);
        skipped = page.skipped;
    }
    // Written apart from the entries, so the notice about skipped records does not break the JSON
    // or the columns.
    listing::reportSkipped(skipped);
    if (asJson) {
        QList<ScrapeHistoryModel> models;
        for (const auto& entry : history)
            models.append(ScrapeHistoryModel::fromEntity(entry));
        console::out(listing::jsonArray(models));
        co_return exitSuccess;
    }
    QString text;
    for (const auto& entry : history)
        text += listing::row(
            {entry.id(), tessivo::toIsoString(entry.timestamp()), statusText(entry), entry.url()});
    console::out(text);
    co_return exitSuccess;
}

// Turns a missing entry into a UsageError, so show and remove need no check of their own.
QCoro::Task<ScrapeHistory> HistoryCommand::find(const QString& id) {
    if (auto entry = co_await _services.getHistory.find(id))
        co_return std::move(*entry);
    throw UsageError(QStringLiteral("No history entry has the id '%1'").arg(id));
}

QCoro::Task<int> HistoryCommand::show(const QString& id, bool asJson) {
    const ScrapeHistory entry = co_await find(id);
    console::out(asJson
                     ? tessivo::compactJson(ScrapeHistoryModel::fromEntity(entry).toJson()) + u'\n'
                     : details(entry));
    co_return exitSuccess;
}

QCoro::Task<int> HistoryCommand::remove(const QString& id) {
    // Awaited for its exception alone: an unknown id stops here, before the delete call and the
    // message confirming it.
    co_await find(id);
    co_await _services.deleteHistoryItem.call(id);
    console::err(QStringLiteral("Deleted history entry %1\n").arg(id));
    co_return exitSuccess;
}

QCoro::Task<int> HistoryCommand::clear() {
    co_await _services.clearHistory.call();
    console::err(QStringLiteral("Cleared the history\n"));
    co_return exitSuccess;
}

} // namespace veltrane::cli
