/*
 * Carries one extraction from its options to an exit status. Options are checked and the schema is
 * chosen before the URL input is opened, so a usage error costs no requests. The scrape use case
 * then pulls URLs through a callback and reports back through others, which drive the progress
 * display and either print a JSON line at once or keep the record for ordered output at the end.
 * One stop token links the signals, the input and the run. Failures during the run are held until
 * the finished results are printed.
 */
#include "cli/extract_command.h"

#include "cli/console.h"
#include "cli/progress_reporter.h"
#include "cli/schema_source.h"
#include "cli/stop_signals.h"
#include "cli/url_input.h"
#include "cli/usage_error.h"
#include "data/repositories/pace_preference.h"
#include "domain/entities/concurrency.h"
#include "domain/entities/follow_next.h"
#include "domain/usecases/history_not_recorded_exception.h"

#include <tessivo/control_characters.h>

#include <QLocale>
#include <algorithm>
#include <vector>

namespace veltrane::cli {

namespace {

OutputFormat formatOption(const QString& value) {
    if (const auto format = outputFormatNamed(value))
        return *format;
    throw UsageError(QStringLiteral("--format takes json, jsonl or csv, not '%1'").arg(value));
}

int concurrencyOption(const QString& value) {
    // toInt clears this flag for text that is no integer and for one too large for an int, so both
    // "abc" and "99999999999" are refused whatever the returned number is.
    bool isNumber = false;
    const int concurrency = value.toInt(&isNumber);
    if (!isNumber || concurrency < concurrency::minimum || concurrency > concurrency::maximum)
        throw UsageError(
            QStringLiteral("--concurrency takes a whole number from %1 to %2, not '%3'")
                .arg(concurrency::minimum)
                .arg(concurrency::maximum)
                .arg(value));
    return concurrency;
}

// Refuses 0, which leaves run free to use 0 for an option that was not given.
int followNextOption(const QString& value) {
    bool isNumber = false;
    const int pages = value.toInt(&isNumber);
    if (!isNumber || pages < 1 || pages > follow_next::maximum)
        throw UsageError(
            QStringLiteral("--follow-next takes a whole number of pages from 1 to %1, not '%2'")
                .arg(follow_next::maximum)
                .arg(value));
    return pages;
}

// Accepts 0, unlike followNextOption; run then sets no pace for the progress display.
int rpmOption(const QString& value) {
    bool isNumber = false;
    const int rpm = value.toInt(&isNumber);
    if (!isNumber || rpm < 0 || rpm > PacePreference::maximum)
        throw UsageError(
            QStringLiteral("--rpm takes a whole number from 0 (no limit) to %1, not '%2'")
                .arg(PacePreference::maximum)
                .arg(value));
    return rpm;
}

// The line that names a URL which gave no data, and why.
QString failureLine(const ScrapeHistory& record) {
    return tessivo::shortenedForMessage(record.url(), 200) + QStringLiteral(": ") +
           record.errorMessage().value_or(QStringLiteral("no data"));
}

// The same first check as the app's: at least one URL that is not blank.
void requireUrl(const QStringList& urls) {
    for (const QString& url : urls) {
        if (!url.trimmed().isEmpty())
            return;
    }
    throw UsageError(QStringLiteral("Please enter at least one URL"));
}

QString skippedLine(qint64 skipped) {
    // Digits are grouped the English way whatever the system's locale is: 1 gives "1 URL" and 1234
    // gives "1,234 URLs".
    return QStringLiteral("%1 %2 skipped: the latest history entry of each has data for these "
                          "fields\n")
        .arg(QLocale(QLocale::English).toString(skipped),
             skipped == 1 ? QStringLiteral("URL") : QStringLiteral("URLs"));
}

// The field types for --field, wrapped into the help's column of descriptions.
QString helpTypeList() {
    // The descriptions in the help text start after 26 characters, so this has to change together
    // with that layout.
    const QString indent(26, u' ');
    QString text;
    qsizetype lineLength = 68; // where "Types:" ends on the first line
    const QStringList& names = tessivo::fieldTypeNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString word = names[i] + (i + 1 < names.size() ? QStringLiteral(",") : QString());
        // The extra 1 is the space before the word. From 68, a word of 17 characters with its
        // comma still fits, as 68 + 1 + 17 is 86; one of 18 starts a new line, whose length is
        // then 26 + 18 = 44.
        if (lineLength + 1 + word.size() > 86) {
            text += u'\n' + indent + word;
            lineLength = indent.size() + word.size();
        } else {
            text += u' ' + word;
            lineLength += 1 + word.size();
        }
    }
    return text;
}

QString historyGaveUpLine() {
    return QStringLiteral("The history stayed unwritable, so no further URL was started: make "
                          "room, then run the same command with --skip-done to do the rest\n");
}

// "Error: 15 results could not be recorded in the history: <why>"
QString notRecordedLine(const std::exception_ptr& notRecorded) {
    try {
        // An exception_ptr can't be looked into directly, so it is thrown again here to reach the
        // record count and the cause. The catch-all keeps any other exception from escaping while
        // a message is being built.
        std::rethrow_exception(notRecorded);
    } catch (const HistoryNotRecordedException& error) {
        const qsizetype count = error.records().size();
        return QStringLiteral("Error: %1 %2 could not be recorded in the history: %3\n")
            .arg(QLocale(QLocale::English).toString(count),
                 count == 1 ? QStringLiteral("result") : QStringLiteral("results"), error.cause());
    } catch (...) {
        return QStringLiteral("Error: the results could not be recorded in the history\n");
    }
}

} // namespace

QString ExtractCommand::help() const {
    // The arg calls at the end fill %1 to %4 in order, each replacing the lowest marker left, so
    // their order has to match the text. Only the field types and the concurrency figures are
    // filled in; the other limits and defaults are written out here and have to be kept in step
    // with their constants by hand.
    return QStringLiteral(
               "Usage: veltrane extract URL... [OPTIONS]\n"
               "       veltrane extract --input FILE|- [URL...] [OPTIONS]\n"
               "\n"
               "Extracts data from each page by a field schema with Gemini, prints the results "
               "and\n"
               "records every URL in the history, as the app does.\n"
               "\n"
               "The schema (exactly one of these):\n"
               "  --field NAME:TYPE       a field, in order; repeat for more. Types:%1\n"
               "  --schema FILE.json      a JSON object mapping field names to type names\n"
               "  --template ID|NAME      a template's schema and instructions (veltrane templates "
               "list)\n"
               "  --saved-schema ID|NAME  a saved schema (veltrane schemas list)\n"
               "\n"
               "Options:\n"
               "  --input FILE|-          also the URLs of FILE, or of standard input for -, one "
               "per\n"
               "                          line (blank lines and lines starting with # skipped),\n"
               "                          after those given as arguments; read as the run goes\n"
               "  --skip-done             skip each URL whose latest history entry has data for "
               "the\n"
               "                          same fields (names and types, in order): run the same\n"
               "                          command again to finish a run that was stopped\n"
               "  --instructions TEXT     instructions for the model (replaces a template's)\n"
               "  --js                    render the pages in headless Chromium (one browser "
               "serves\n"
               "                          the whole run)\n"
               "  --lean                  send the model only the page's content: fewer tokens\n"
               "  --list                  each page holds many records: the schema describes one,\n"
               "                          and a page's result is the array of all of them (a "
               "saved\n"
               "                          schema or template brings its own setting otherwise)\n"
               "  --follow-next [N]       with --list: after each URL's page, read the next pages "
               "of\n"
               "                          its listing (rel=next links, \"Next\" links, page "
               "numbers),\n"
               "                          up to N of them (default 10, at most 1,000), on the "
               "URL's\n"
               "                          host and none twice; all items are the URL's result, "
               "and\n"
               "                          jsonl writes a line per page read (\"page\": 1, 2, ...)\n"
               "  --concurrency N         URLs in progress at once, %2 to %3 (default %4)\n"
               "  --rpm N                 at most N model requests a minute; 0 means no limit\n"
               "                          (default: Requests per minute of the settings page)\n"
               "  --format FORMAT         json (default): the result, or an array for several "
               "URLs\n"
               "                          (always an array with --input), in input order;\n"
               "                          jsonl: one {\"url\":...,\"index\":...,\"data\":...} line "
               "per\n"
               "                          URL as soon as it finishes (index: its place in the "
               "input,\n"
               "                          from 0), with \"error\" for a URL that failed;\n"
               "                          csv: a url column, one per field and an error column, a\n"
               "                          row per URL (per record with --list), lists joined by "
               "\"; \";\n"
               "                          a text cell starting with = + - @, a tab or a carriage\n"
               "                          return gets a leading ' so spreadsheets show it as text\n"
               "  --verbose               log the engine's progress to standard error\n"
               "  -h, --help              show this help\n"
               "\n"
               "A URL that gave no data shows as null (an empty row in CSV), and a line on "
               "standard\n"
               "error names it and why; a URL that is not valid fails alone. Progress goes to\n"
               "standard error (\"1,234 / 10,000 pages done, 3 failed, 12.3 pages/s, about 12 min\n"
               "left\"), in place on a terminal, else a line every 5 s. A last line counts the "
               "pages\n"
               "and the model's tokens, also those of replies that could not be used.\n"
               "The history is written as URLs finish (at least once a second), so a run that is\n"
               "stopped or killed keeps what finished. When it cannot be written the run says so "
               "at\n"
               "once and keeps trying; after 30 s of failures (or 1,000 results waiting) it "
               "starts\n"
               "no further URL, prints what it has and exits 3: make room, then rerun with\n"
               "--skip-done.\n"
               "When Gemini asks to wait (rate limit, overloaded model), the request is tried "
               "again\n"
               "up to 5 times and 3 minutes of waiting per URL, its turns in the run's pace\n"
               "included; a rate limit holds back the whole run. A used-up daily quota ends the\n"
               "run: every URL not done fails with that reason.\n"
               "Ctrl+C (or SIGTERM) stops the run: the URLs that had finished are printed and\n"
               "recorded, and the exit status is 130 (143 for SIGTERM); a second Ctrl+C ends at "
               "once.\n"
               "Exit status: 0 every URL gave data, 1 some URL gave none, 2 usage error,\n"
               "3 the run failed (for example no API key), or its results were printed but could\n"
               "not be recorded in the history.\n"
               "The API key comes from GEMINI_API_KEY when set, else from the credential store\n"
               "(veltrane key set).\n")
        .arg(helpTypeList())
        .arg(concurrency::minimum)
        .arg(concurrency::maximum)
        .arg(concurrency::standard);
}

void ExtractCommand::addOptions(CommandParser& parser) const {
    // Pointers are listed because an initializer list of the options themselves would copy each
    // one.
    for (const auto* option :
         {&_field, &_schemaFile, &_template, &_savedSchema, &_instructions, &_javaScript, &_lean,
          &_list, &_concurrency, &_format, &_rpm, &_input, &_skipDone})
        parser.addOption(*option);
    // Added separately because its value may be left out; as a plain option it would take a URL
    // that follows it as its value.
    parser.addOptionalValueOption(_followNext, QString::number(follow_next::standard));
}

QCoro::Task<ExtractCommand::SchemaChoice>
ExtractCommand::chooseSchema(const CommandParser& parser) {
    // Counts kinds of source, not options: three --field options count as 1, while --field with
    // --template makes 2 and is refused.
    const int sources = int(!parser.values(_field).isEmpty()) + int(parser.isSet(_schemaFile)) +
                        int(parser.isSet(_template)) + int(parser.isSet(_savedSchema));
    if (sources > 1)
        throw UsageError(QStringLiteral(
            "Give the schema one way only: --field, --schema, --template or --saved-schema"));

    if (parser.isSet(_schemaFile))
        co_return SchemaChoice{schema_source::fromFile(parser.value(_schemaFile)), {}};
    if (parser.isSet(_template)) {
        const auto templates = co_await _services.templates.getTemplates();
        // The result may refer into the list, so the list stays in a local variable until the
        // values have been taken out of it.
        const auto& chosen = schema_source::findTemplate(templates, parser.value(_template));
        co_return SchemaChoice{chosen.schema(), chosen.customInstructions(), chosen.listMode()};
    }
    if (parser.isSet(_savedSchema)) {
        const auto schemas = co_await _services.schemas.getSchemas();
        const auto& chosen = schema_source::findSavedSchema(schemas, parser.value(_savedSchema));
        co_return SchemaChoice{chosen.schema(), {}, chosen.listMode()};
    }
    // Also reached when no source was given, with an empty list; run refuses a schema that comes
    // out empty.
    co_return SchemaChoice{schema_source::fromFieldOptions(parser.values(_field)), {}};
}

QCoro::Task<int> ExtractCommand::run(const CommandParser& parser) {
    // Format, concurrency and rate are checked before the first co_await, so a bad value is
    // reported before any template or saved schema is loaded.
    const OutputFormat format =
        parser.isSet(_format) ? formatOption(parser.value(_format)) : OutputFormat::json;
    const int concurrency = parser.isSet(_concurrency)
                                ? concurrencyOption(parser.value(_concurrency))
                                : concurrency::standard;
    // The test is whether the option was given, not its number, so --rpm 0 overrides a limit set
    // in the preference.
    const int requestsPerMinute =
        parser.isSet(_rpm) ? rpmOption(parser.value(_rpm)) : PacePreference().requestsPerMinute();
    const QStringList urls = parser.positionalArguments();
    std::optional<QString> inputPath;
    // With --input the URLs may all come from there, so having none among the arguments is an
    // error only without it.
    if (parser.isSet(_input))
        inputPath = parser.value(_input);
    else
        requireUrl(urls);

    SchemaChoice choice = co_await chooseSchema(parser);
    if (choice.schema.isEmpty())
        throw UsageError(QStringLiteral("Schema cannot be empty"));
    // Replaces the template's instructions even when the given text is empty, since only the
    // option's presence counts.
    if (parser.isSet(_instructions))
        choice.instructions = parser.value(_instructions);
    // Can only switch list mode on: a template or saved schema that brings it keeps it without the
    // option.
    if (parser.isSet(_list))
        choice.listMode = true;
    const int followNext =
        parser.isSet(_followNext) ? followNextOption(parser.value(_followNext)) : 0;
    // Has to come after the schema choice and --list, as either may have turned list mode on.
    if (followNext > 0 && !choice.listMode)
        throw UsageError(QStringLiteral("--follow-next reads a listing's pages: it needs --list "
                                        "(or a schema or template in list mode)"));

    UrlInput input(urls, inputPath);
    ScrapeUseCase::Options options;
    // Taken before options is moved into the stream call, because the token is needed again for
    // the exit status.
    const tessivo::StopToken stop = options.stop;
    StopSignals stopSignals(stop);
    // A stop closes the input as well, so that it hands out no more URLs. The callback refers to
    // input, so its handle is declared later and is therefore destroyed first.
    const auto closing = stop.onStop([&input] { input.close(); });
    // json and csv keep input order, so they keep every result until the end; JSON lines are
    // written as each URL finishes and nothing is kept.
    std::vector<std::pair<qsizetype, ScrapeHistory>> kept;
    // Lowered by a failed record and by nothing else. Skipped URLs don't touch it, so a run that
    // skips every URL can still exit with success.
    bool allGaveData = true;
    StreamedRun run;
    {
        // Lives in a block of its own, so the reporter is gone before results and summary are
        // printed.
        ProgressReporter progress(console::stderrIsTerminal(), [&input] { return input.total(); });
        options.useJavaScript = parser.isSet(_javaScript);
        options.leanPageText = parser.isSet(_lean);
        options.listMode = choice.listMode;
        options.followNext = followNext;
        options.requestsPerMinute = requestsPerMinute;
        // The pace is the time between two requests: 30 a minute gives 60000 / 30 = 2000 ms. The
        // test also keeps 0, meaning no limit, out of the division.
        if (requestsPerMinute > 0)
            progress.setPace(std::chrono::milliseconds(60000 / requestsPerMinute));
        options.onRetryWait = [&progress](const tessivo::RetryWait& wait) {
            // A wait without a pace of its own leaves the one already set in place.
            if (wait.pace.count() > 0)
                progress.setPace(wait.pace);
            progress.waiting(wait.text());
        };
        // The callbacks hold references to locals of this function and this block, which works
        // because the stream is awaited to its end before the block closes.
        ScrapeUseCase::StreamCallbacks callbacks;
        callbacks.onRecord = [&](qsizetype index, const ScrapeHistory& record) {
            const bool failed = !record.hasData();
            allGaveData = allGaveData && !failed;
            progress.finished(failed);
            if (failed)
                progress.note(failureLine(record));
            else if (const auto warning = record.listingWarning())
                progress.note(tessivo::shortenedForMessage(record.url(), 200) +
                              QStringLiteral(": ") + *warning);
            // Lines come out in finishing order, and the index tells where each URL stood in the
            // input. A failed write throws from inside this callback.
            if (format == OutputFormat::jsonl)
                console::out(jsonLine(record, index));
            else
                kept.emplace_back(index, record);
        };
        callbacks.onSkipped = [&progress](qsizetype, const QString&) { progress.skipped(); };
        callbacks.onHistoryTrouble = [&progress](const QString& cause) {
            progress.note(QStringLiteral("Error: the results cannot be recorded in the history, "
                                         "trying again: ") +
                          cause);
        };
        run = co_await _services.scrape.stream(
            concurrency, choice.instructions, choice.schema,
            [&input, &progress] {
                // Called at each pull of a URL, so it does not run at all when the stream fails
                // before asking for its first one.
                progress.begin();
                return input.next();
            },
            std::move(options), parser.isSet(_skipDone), std::move(callbacks));
        // A failure before any URL started (no API key) is the whole story.
        if (run.failure && run.pages == 0 && run.skipped == 0)
            std::rethrow_exception(run.failure);
        // The same test guards the output below, so the display is ended exactly when a summary
        // follows.
        if (run.pages > 0 || !run.stopped)
            progress.end();
    }

    // A run stopped before any URL finished has neither output nor summary.
    std::exception_ptr notWritten = run.failure;
    // A failure in mid-run is only held at this point: what finished before it is still printed
    // and counted, and the exception goes on afterwards.
    if (run.pages > 0 || !run.stopped) {
        if (format != OutputFormat::jsonl) {
            // Records were kept in finishing order; sorting by index turns 2, 0, 1 back into the
            // input order 0, 1, 2.
            std::sort(kept.begin(), kept.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            QList<ScrapeHistory> records;
            records.reserve(qsizetype(kept.size()));
            for (auto& [index, record] : kept)
                records.append(std::move(record));
            kept.clear();
            try {
                // The last argument tells whether --input was given, in which case JSON is an
                // array even for a single URL.
                console::out(formatResults(records, choice.schema, format, inputPath.has_value()));
            } catch (const std::exception&) {
                // The first failure wins, so an output error doesn't hide the one that ended the
                // run. Holding it also lets the skipped count and the usage summary go out first.
                if (!notWritten)
                    notWritten = std::current_exception();
            }
        }
        if (run.skipped > 0)
            console::err(skippedLine(run.skipped));
        console::err(run.usageSummary() + u'\n');
    }
    // Leaves run by exception, so none of the exit statuses below applies.
    if (notWritten)
        std::rethrow_exception(notWritten);
    if (run.historyGaveUp)
        console::err(historyGaveUpLine());
    if (run.notRecorded)
        console::err(notRecordedLine(run.notRecorded));
    // Comes after the history messages, so a stopped run still shows them, and before the status
    // for unrecorded results, so the signal decides: Ctrl+C gives 130 even when some results were
    // not recorded.
    if (stop.isStopped() || stopSignals.received() != 0) {
        console::err(QStringLiteral("Extraction stopped\n"));
        co_return stopSignals.exitStatus();
    }
    // Outranks failed URLs: when some URL gave no data and some result went unrecorded, the status
    // is exitRunFailed.
    if (run.notRecorded)
        co_return exitRunFailed;
    co_return allGaveData ? exitSuccess : exitSomeFailed;
}

} // namespace veltrane::cli
