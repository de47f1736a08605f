#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace veltrane::cli {

// One command's options, with --help and --verbose, which every command takes.
class CommandParser {
public:
    CommandParser();

    void addOption(const QCommandLineOption& option);
    // An option whose value may be left out ("--follow-next" or "--follow-next 20"): the
    // argument after it is its value only when it is a whole number, else it takes whenAbsent.
    void addOptionalValueOption(const QCommandLineOption& option, QString whenAbsent);
    // Raises UsageError with the parser's own message (unknown option, missing value).
    void parse(const QStringList& arguments);

    bool helpRequested() const { return _parser.isSet(_help); }
    bool verbose() const { return _parser.isSet(_verbose); }
    QStringList positionalArguments() const { return _parser.positionalArguments(); }
    bool isSet(const QCommandLineOption& option) const { return _parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return _parser.value(option); }
    QStringList values(const QCommandLineOption& option) const { return _parser.values(option); }

private:
    QCommandLineParser _parser;
    QCommandLineOption _help;
    QCommandLineOption _verbose;
    QList<std::pair<QStringList, QString>> _optionalValues; // names, value when left out
};

} // namespace veltrane::cli
