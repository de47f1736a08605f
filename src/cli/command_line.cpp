#include "cli/command_line.h"

#include "cli/console.h"
#include "cli/extract_command.h"
#include "cli/history_command.h"
#include "cli/key_command.h"
#include "cli/schemas_command.h"
#include "cli/templates_command.h"
#include "cli/usage_error.h"
#include "domain/repositories/settings_repository.h"
#include <tessivo/exceptions.h>
#include <tessivo/logger.h>

#include <QCoreApplication>
#include <QTimer>
#include <optional>

namespace veltrane::cli {

namespace {

// What happened, in the words of whoever failed: the class names of the text forms
// ("Exception: ", "BatchProcessingException: ") say nothing to the user.
QString whatHappened(const std::exception& error) {
    if (const auto* plain = dynamic_cast<const tessivo::PlainException*>(&error))
        return plain->message();
    if (const auto* engine = dynamic_cast<const tessivo::TessivoException*>(&error))
        return engine->message();
    return tessivo::errorText(error);
}

QCoro::Task<> runAndQuit(CommandLine& commandLine, QStringList arguments, int& status) {
    status = co_await commandLine.run(std::move(arguments));
    QCoreApplication::exit(status);
}

} // namespace

CommandLine::CommandLine(AppServices& services)
    : _services(services) {
    _commands.emplace(QStringLiteral("extract"), std::make_unique<ExtractCommand>(_services));
    _commands.emplace(QStringLiteral("history"), std::make_unique<HistoryCommand>(_services));
    _commands.emplace(QStringLiteral("schemas"), std::make_unique<SchemasCommand>(_services));
    _commands.emplace(QStringLiteral("templates"), std::make_unique<TemplatesCommand>(_services));
    _commands.emplace(QStringLiteral("key"), std::make_unique<KeyCommand>(_services));
}

QString CommandLine::usage() {
    return QStringLiteral(
        "Usage: veltrane [COMMAND [OPTIONS]]\n"
        "\n"
        "Without a command, veltrane opens its window: the main way to use it.\n"
        "\n"
        "Extracts structured data from web pages with Gemini, sharing the app's history,\n"
        "saved schemas, templates and API key.\n"
        "\n"
        "Commands:\n"
        "  extract URL...                        extract data by a field schema\n"
        "  history list|show ID|delete ID|clear  the extraction history\n"
        "  schemas list                          the saved field schemas\n"
        "  templates list                        the templates (three are built in)\n"
        "  key set|status                        store the Gemini API key, or check for one\n"
        "\n"
        "Options:\n"
        "  --verbose   log the engine's progress to standard error\n"
        "  -h, --help  show help; after a command, that command's help\n"
        "\n"
        "Exit status: 0 success, 1 some URL gave no data, 2 usage error, 3 the run failed or\n"
        "its output could not be written, 141 the reader of the output went away.\n"
        "The API key comes from GEMINI_API_KEY when set, else from the credential store.\n");
}

QCoro::Task<int> CommandLine::run(QStringList arguments) {
    try {
        co_return co_await dispatch(arguments);
    } catch (const UsageError& error) {
        reportUsageError(error.message());
        co_return exitUsage;
    } catch (const console::OutputClosed&) {
        // The reader has what it wanted; the shell's own status for a closed pipe.
        co_return exitOutputClosed;
    } catch (const MissingApiKeyException&) {
        // The window points to its Settings page; here, the two ways a terminal gives a key.
        console::err(
            QStringLiteral("No Gemini API key: run `veltrane key set` or set GEMINI_API_KEY\n"));
        co_return exitRunFailed;
    } catch (const console::OutputFailed& error) {
        console::err(QStringLiteral("Error: could not write the output: ") + error.reason() +
                     u'\n');
        co_return exitRunFailed;
    } catch (const std::exception& error) {
        console::err(QStringLiteral("Error: ") + whatHappened(error) + u'\n');
        co_return exitRunFailed;
    }
}

QCoro::Task<int> CommandLine::dispatch(const QStringList& arguments) {
    // The command is the first word that is not an option; --help and --verbose may come
    // before it.
    QStringList rest;
    for (const QString& argument : arguments) {
        if (_commandName.isEmpty() && !argument.startsWith(u'-'))
            _commandName = argument;
        else
            rest << argument;
    }

    CommandParser parser;
    if (_commandName.isEmpty()) {
        parser.parse(rest);
        console::out(usage());
        co_return exitSuccess;
    }
    const auto found = _commands.find(_commandName);
    if (found == _commands.end()) {
        const QString unknown = _commandName;
        _commandName.clear();
        throw UsageError(QStringLiteral("Unknown command '%1'").arg(unknown));
    }
    Command& command = *found->second;
    command.addOptions(parser);
    parser.parse(rest);
    if (parser.helpRequested()) {
        console::out(command.help());
        co_return exitSuccess;
    }
    if (parser.verbose())
        tessivo::Logger::setMinimumLevel(tessivo::LogLevel::info);
    co_return co_await command.run(parser);
}

void CommandLine::reportUsageError(const QString& message) const {
    const QString command = _commandName.isEmpty() ? QStringLiteral("veltrane")
                                                   : QStringLiteral("veltrane ") + _commandName;
    console::err(
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(command, message));
}

int exec(QCoreApplication& app, AppServices& services) {
    // Standard output is for data: every log line goes to standard error, and only warnings
    // and errors unless --verbose asks for more.
    tessivo::Logger::setStreams(stderr, stderr);
    tessivo::Logger::setMinimumLevel(tessivo::LogLevel::warning);

    CommandLine commandLine(services);
    int status = exitRunFailed;
    // Started from the running loop, so that a command which ends without ever waiting can
    // still stop it.
    std::optional<QCoro::Task<>> running;
    QTimer::singleShot(0, &app, [&] {
        running.emplace(runAndQuit(commandLine, QCoreApplication::arguments().mid(1), status));
    });
    app.exec();
    return status;
}

} // namespace veltrane::cli
