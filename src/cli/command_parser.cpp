/*
 * Turns one command's arguments into parsed options on top of QCommandLineParser. Options have to
 * be added before parse, which rewrites a bare option with an optional value as --name=value, so
 * that the parser, and the lookups made on it afterwards, see an ordinary option with a value.
 */
#include "cli/command_parser.h"

#include "cli/usage_error.h"

#include <QRegularExpression>
#include <algorithm>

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

void CommandParser::addOptionalValueOption(const QCommandLineOption& option, QString whenAbsent) {
    _parser.addOption(option);
    _optionalValues.append({option.names(), std::move(whenAbsent)});
}

void CommandParser::parse(const QStringList& arguments) {
    // QCommandLineParser knows no optional values: each such option is given its value here.
    QStringList given;
    given.reserve(arguments.size());
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        optionsEnd = optionsEnd || argument == u"--";
        // Names are compared without the two dashes, so --follow-next matches, while
        // --follow-next=20 and anything from a bare -- onwards go to the parser unchanged.
        const auto optional =
            std::find_if(_optionalValues.begin(), _optionalValues.end(), [&](const auto& entry) {
                return !optionsEnd && argument.startsWith(u"--") &&
                       entry.first.contains(argument.mid(2));
            });
        if (optional == _optionalValues.end()) {
            given << argument;
            continue;
        }
        static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
        // Before 20 the option becomes --follow-next=20 and ++i consumes the number; before a URL
        // it takes its default and the URL stays a positional argument.
        if (i + 1 < arguments.size() && wholeNumber.match(arguments[i + 1]).hasMatch())
            given << argument + u'=' + arguments[++i];
        else
            given << argument + u'=' + optional->second;
    }
    // QCommandLineParser takes the program name first.
    if (!_parser.parse(QStringList{QStringLiteral("veltrane")} + given))
        throw UsageError(_parser.errorText());
}

} // namespace veltrane::cli
