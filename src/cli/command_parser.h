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
};

} // namespace veltrane::cli
