#include "cli/extract_command.h"

#include "cli/console.h"
#include "cli/progress_reporter.h"
#include "cli/schema_source.h"
#include "cli/stop_signals.h"
#include "cli/usage_error.h"
#include "data/repositories/pace_preference.h"
#include "domain/usecases/history_not_recorded_exception.h"

#include <tessivo/control_characters.h>

namespace veltrane::cli {

namespace {

OutputFormat formatOption(const QString& value) {
    if (const auto format = outputFormatNamed(value))
        return *format;
    throw UsageError(QStringLiteral("--format takes json, jsonl or csv, not '%1'").arg(value));
}

int concurrencyOption(const QString& value) {
    bool isNumber = false;
    const int concurrency = value.toInt(&isNumber);
    if (!isNumber || concurrency < 1 || concurrency > ExtractCommand::maximumConcurrency)
        throw UsageError(QStringLiteral("--concurrency takes a whole number from 1 to %1, not '%2'")
                             .arg(ExtractCommand::maximumConcurrency)
                             .arg(value));
    return concurrency;
}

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

// One line per URL that gave no data, whatever the output format: which page, and why.
void reportFailures(const QList<ScrapeHistory>& records) {
    for (const auto& record : records) {
        if (record.resultData() == u"null")
            console::err(tessivo::shortenedForMessage(record.url(), 200) + QStringLiteral(": ") +
                         record.errorMessage().value_or(QStringLiteral("no data")) + u'\n');
    }
}

// The same first check as the app's: at least one URL that is not blank.
void requireUrl(const QStringList& urls) {
    for (const QString& url : urls) {
        if (!url.trimmed().isEmpty())
            return;
    }
    throw UsageError(QStringLiteral("Please enter at least one URL"));
}

bool everyUrlGaveData(const QList<ScrapeHistory>& records) {
    for (const auto& record : records) {
        if (record.resultData() == u"null")
            return false;
    }
    return true;
}

} // namespace

QString ExtractCommand::help() const {
    return QStringLiteral(
        "Usage: veltrane extract URL... [OPTIONS]\n"
        "\n"
        "Extracts data from each page by a field schema with Gemini, prints the results and\n"
        "records every URL in the history, as the app does.\n"
        "\n"
        "The schema (exactly one of these):\n"
        "  --field NAME:TYPE       a field, in order; repeat for more. Types: string, number,\n"
        "                          integer, boolean, array, object, date, url, email, text\n"
        "  --schema FILE.json      a JSON object mapping field names to type names\n"
        "  --template ID|NAME      a template's schema and instructions (veltrane templates list)\n"
        "  --saved-schema ID|NAME  a saved schema (veltrane schemas list)\n"
        "\n"
        "Options:\n"
        "  --instructions TEXT     instructions for the model (replaces a template's)\n"
        "  --js                    render the pages in headless Chromium (one browser serves\n"
        "                          the whole run)\n"
        "  --lean                  send the model only the page's content: fewer tokens\n"
        "  --list                  each page holds many records: the schema describes one,\n"
        "                          and a page's result is the array of all of them (a saved\n"
        "                          schema or template brings its own setting otherwise)\n"
        "  --concurrency N         URLs in progress at once, 1 to 10 (default 2)\n"
        "  --rpm N                 at most N model requests a minute; 0 means no limit\n"
        "                          (default: Requests per minute of the settings page)\n"
        "  --format FORMAT         json (default): the result, or an array for several URLs;\n"
        "                          jsonl: one {\"url\":...,\"data\":...} line per URL, with\n"
        "                          \"error\" for a URL that failed;\n"
        "                          csv: a url column, one per field and an error column, a\n"
        "                          row per URL (per record with --list), lists joined by \"; \";\n"
        "                          a text cell starting with = + - @, a tab or a carriage\n"
        "                          return gets a leading ' so spreadsheets show it as text\n"
        "  --verbose               log the engine's progress to standard error\n"
        "  -h, --help              show this help\n"
        "\n"
        "A URL that gave no data shows as null (an empty row in CSV), and a line on standard\n"
        "error names it and why. A last line on standard error counts the pages and the\n"
        "model's tokens, also those of replies that could not be used.\n"
        "When Gemini asks to wait (rate limit, overloaded model), the request is tried again\n"
        "up to 5 times; a rate limit holds back the whole run. A used-up daily quota ends the\n"
        "run: every URL not done fails with that reason.\n"
        "Ctrl+C (or SIGTERM) stops the run: the URLs that had finished are printed and\n"
        "recorded, and the exit status is 130 (143 for SIGTERM); a second Ctrl+C ends at once.\n"
        "Exit status: 0 every URL gave data, 1 some URL gave none, 2 usage error,\n"
        "3 the run failed (for example no API key), or its results were printed but could\n"
        "not be recorded in the history.\n"
        "The API key comes from GEMINI_API_KEY when set, else from the credential store\n"
        "(veltrane key set).\n");
}

void ExtractCommand::addOptions(CommandParser& parser) const {
    for (const auto* option : {&_field, &_schemaFile, &_template, &_savedSchema, &_instructions,
                               &_javaScript, &_lean, &_list, &_concurrency, &_format, &_rpm})
        parser.addOption(*option);
}

QCoro::Task<ExtractCommand::SchemaChoice>
ExtractCommand::chooseSchema(const CommandParser& parser) {
    const int sources = int(!parser.values(_field).isEmpty()) + int(parser.isSet(_schemaFile)) +
                        int(parser.isSet(_template)) + int(parser.isSet(_savedSchema));
    if (sources > 1)
        throw UsageError(QStringLiteral(
            "Give the schema one way only: --field, --schema, --template or --saved-schema"));

    if (parser.isSet(_schemaFile))
        co_return SchemaChoice{schema_source::fromFile(parser.value(_schemaFile)), {}};
    if (parser.isSet(_template)) {
        const auto templates = co_await _services.templates.getTemplates();
        const auto& chosen = schema_source::findTemplate(templates, parser.value(_template));
        co_return SchemaChoice{chosen.schema(), chosen.customInstructions(), chosen.listMode()};
    }
    if (parser.isSet(_savedSchema)) {
        const auto schemas = co_await _services.schemas.getSchemas();
        const auto& chosen = schema_source::findSavedSchema(schemas, parser.value(_savedSchema));
        co_return SchemaChoice{chosen.schema(), {}, chosen.listMode()};
    }
    co_return SchemaChoice{schema_source::fromFieldOptions(parser.values(_field)), {}};
}

QCoro::Task<int> ExtractCommand::run(const CommandParser& parser) {
    const OutputFormat format =
        parser.isSet(_format) ? formatOption(parser.value(_format)) : OutputFormat::json;
    const int concurrency = parser.isSet(_concurrency)
                                ? concurrencyOption(parser.value(_concurrency))
                                : defaultConcurrency;
    const int requestsPerMinute =
        parser.isSet(_rpm) ? rpmOption(parser.value(_rpm)) : PacePreference().requestsPerMinute();
    const QStringList urls = parser.positionalArguments();
    requireUrl(urls);

    SchemaChoice choice = co_await chooseSchema(parser);
    if (choice.schema.isEmpty())
        throw UsageError(QStringLiteral("Schema cannot be empty"));
    if (parser.isSet(_instructions))
        choice.instructions = parser.value(_instructions);
    if (parser.isSet(_list))
        choice.listMode = true;

    ScrapeRun run;
    ScrapeUseCase::Options options;
    const tessivo::StopToken stop = options.stop;
    StopSignals stopSignals(stop);
    std::exception_ptr notRecorded;
    {
        ProgressReporter progress(console::stderrIsTerminal());
        options.useJavaScript = parser.isSet(_javaScript);
        options.leanPageText = parser.isSet(_lean);
        options.listMode = choice.listMode;
        options.onProgress = [&progress](int done, int total) { progress.update(done, total); };
        options.requestsPerMinute = requestsPerMinute;
        options.onRetryWait = [&progress](const tessivo::RetryWait& wait) {
            progress.waiting(wait.text());
        };
        try {
            run = co_await _services.scrape.run(concurrency, choice.instructions, choice.schema,
                                                urls, std::move(options));
        } catch (const HistoryNotRecordedException& error) {
            // The model calls are paid for: show their results before the failure.
            run.records = error.records();
            run.tokenUsages = error.tokenUsages();
            notRecorded = std::current_exception();
        }
    }
    // The results are recorded by now: a failed write still gets its summary line. A run
    // stopped before any URL finished has neither.
    std::exception_ptr notWritten;
    if (!run.records.isEmpty() || !stop.isStopped()) {
        try {
            console::out(formatResults(run.records, choice.schema, format));
        } catch (const std::exception&) {
            notWritten = std::current_exception();
        }
        reportFailures(run.records);
        console::err(run.usageSummary() + u'\n');
    }
    if (notWritten)
        std::rethrow_exception(notWritten);
    if (notRecorded)
        std::rethrow_exception(notRecorded);
    if (stop.isStopped()) {
        console::err(QStringLiteral("Extraction stopped\n"));
        co_return stopSignals.exitStatus();
    }
    co_return everyUrlGaveData(run.records) ? exitSuccess : exitSomeFailed;
}

} // namespace veltrane::cli
