#pragma once

#include "cli/command.h"
#include "cli/services.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <map>
#include <memory>

class QCoreApplication;

namespace veltrane::cli {

// The veltrane command: picks the subcommand, parses its options, runs it, and turns every
// failure into its message on standard error and an exit status.
class CommandLine {
public:
    explicit CommandLine(AppServices& services);

    static QString usage();

    // arguments without the program name; the exit status.
    QCoro::Task<int> run(QStringList arguments);

private:
    QCoro::Task<int> dispatch(const QStringList& arguments);
    void reportUsageError(const QString& message) const;

    Services _services;
    std::map<QString, std::unique_ptr<Command>> _commands;
    QString _commandName; // the command being run, for messages
};

// Runs the command line of the application's arguments on its event loop, over the app's
// stores and use cases; the exit status.
int exec(QCoreApplication& app, AppServices& services);

} // namespace veltrane::cli
