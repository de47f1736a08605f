/*
 * Declares the history command: run dispatches to one private coroutine per subcommand, and the
 * same option objects serve both to register the options and to look them up.
 */
#pragma once

#include "cli/command.h"
#include "cli/services.h"

#include <optional>

namespace veltrane::cli {

// veltrane history list|show ID|delete ID|clear
class HistoryCommand : public Command {
public:
    explicit HistoryCommand(Services& services)
        : _services(services) {}

    QString help() const override;
    void addOptions(CommandParser& parser) const override;
    QCoro::Task<int> run(const CommandParser& parser) override;

private:
    QCoro::Task<int> list(bool asJson, std::optional<int> limit, QString search);
    QCoro::Task<int> show(const QString& id, bool asJson);
    QCoro::Task<int> remove(const QString& id);
    QCoro::Task<int> clear();
    QCoro::Task<ScrapeHistory> find(const QString& id);

    // Held by reference, so the services must outlive the command and any of its tasks still
    // running.
    Services& _services;
    const QCommandLineOption _json{QStringLiteral("json")};
    // The value name N makes this option take a value; _json has none and is a plain flag.
    const QCommandLineOption _limit{QStringLiteral("limit"), {}, QStringLiteral("N")};
    const QCommandLineOption _search{QStringLiteral("search"), {}, QStringLiteral("TEXT")};
};

} // namespace veltrane::cli
