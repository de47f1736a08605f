#pragma once

#include "cli/command.h"
#include "cli/services.h"

namespace veltrane::cli {

// veltrane key set|status: the Gemini API key in the credential store. The key is read from
// standard input only and never printed.
class KeyCommand : public Command {
public:
    explicit KeyCommand(Services& services)
        : _services(services) {}

    QString help() const override;
    void addOptions(CommandParser& parser) const override;
    QCoro::Task<int> run(const CommandParser& parser) override;

private:
    QCoro::Task<int> set();
    QCoro::Task<int> status();

    Services& _services;
};

} // namespace veltrane::cli
