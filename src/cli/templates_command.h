/*
 * Declares the command that lists the templates, in text or JSON.
 */
#pragma once

#include "cli/command.h"
#include "cli/services.h"

namespace veltrane::cli {

// veltrane templates list
class TemplatesCommand : public Command {
public:
    explicit TemplatesCommand(Services& services)
        : _services(services) {}

    QString help() const override;
    void addOptions(CommandParser& parser) const override;
    QCoro::Task<int> run(const CommandParser& parser) override;

private:
    // Held by reference: the services must outlive the command and a run still awaiting them.
    Services& _services;
    const QCommandLineOption _json{QStringLiteral("json")};
};

} // namespace veltrane::cli
