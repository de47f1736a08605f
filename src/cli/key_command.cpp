/*
 * Stores the API key or reports whether one is stored. run accepts exactly one subcommand; set
 * reads the key from standard input, checks it and only then saves it, while status looks at the
 * credential store and the environment separately. Neither prints the key.
 */
#include "cli/key_command.h"

#include "cli/console.h"
#include "cli/environment_settings_repository.h"
#include "cli/key_input.h"
#include "cli/usage_error.h"
#include "domain/entities/api_key_check.h"

namespace veltrane::cli {

QString KeyCommand::help() const {
    return QStringLiteral(
        "Usage: veltrane key set|status [OPTIONS]\n"
        "\n"
        "  set     store the Gemini API key in the credential store (the Secret Service on\n"
        "          Linux), where the app finds it too. The key is read from standard input:\n"
        "          typed at a hidden prompt, or piped, for example\n"
        "            veltrane key set < key.txt\n"
        "          It is never taken as an argument, which would end up in the shell history.\n"
        "  status  say whether a key is stored (the key itself is never shown)\n"
        "\n"
        "GEMINI_API_KEY, when set, is used instead of the stored key.\n"
        "\n"
        "Options:\n"
        "  --verbose   log the engine's progress to standard error\n"
        "  -h, --help  show this help\n");
}

void KeyCommand::addOptions(CommandParser&) const {}

QCoro::Task<int> KeyCommand::run(const CommandParser& parser) {
    const QStringList arguments = parser.positionalArguments();
    // Tested before the general check so that a key typed as an argument gets an explanation of
    // its own. The message does not repeat the argument, which may be the key.
    if (arguments.value(0) == u"set" && arguments.size() > 1)
        throw UsageError(QStringLiteral("key set reads the key from standard input, never from an "
                                        "argument (it would land in the shell history)"));
    // Comparing the whole list also refuses surplus arguments, such as status followed by another
    // word.
    if (arguments == QStringList{QStringLiteral("set")})
        co_return co_await set();
    if (arguments == QStringList{QStringLiteral("status")})
        co_return co_await status();
    throw UsageError(QStringLiteral("key takes the subcommand set or status"));
}

QCoro::Task<int> KeyCommand::set() {
    const QString key = readApiKeyFromStandardInput();
    if (key.isEmpty())
        throw UsageError(QStringLiteral("No API key on standard input"));
    // apiKeyProblem describes what is wrong, and an empty text means the key is acceptable. Saving
    // comes after this, so a refused key leaves the stored one as it was.
    if (const QString problem = apiKeyProblem(key); !problem.isEmpty())
        throw UsageError(problem);
    co_await _services.settings.saveApiKey(key);
    console::err(QStringLiteral("Stored the API key in the credential store\n"));
    co_return exitSuccess;
}

QCoro::Task<int> KeyCommand::status() {
    const auto stored = co_await _services.settings.getApiKey();
    // A stored but empty key is reported as no key.
    QString text = stored && !stored->isEmpty()
                       ? QStringLiteral("An API key is stored in the credential store.\n")
                       : QStringLiteral("No API key is stored in the credential store.\n");
    // Added to either answer, since the variable takes precedence whether or not a key is stored.
    if (EnvironmentSettingsRepository::isKeyInEnvironment())
        text += QStringLiteral("GEMINI_API_KEY is set and is used instead.\n");
    console::out(text);
    co_return exitSuccess;
}

} // namespace veltrane::cli
