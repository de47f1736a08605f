/*
 * Declares the extract command and holds its option definitions as members. The same objects
 * register the options in addOptions and serve as lookup keys in run and chooseSchema, so names
 * are spelled in one place.
 */
#pragma once

#include "cli/command.h"
#include "cli/services.h"
#include "data/export/result_format.h"

namespace veltrane::cli {

// veltrane extract: runs the scrape use case, prints the results, records the history.
class ExtractCommand : public Command {
public:
    explicit ExtractCommand(Services& services)
        : _services(services) {}

    QString help() const override;
    void addOptions(CommandParser& parser) const override;
    QCoro::Task<int> run(const CommandParser& parser) override;

private:
    // What chooseSchema found, before run applies --instructions and --list to it.
    struct SchemaChoice {
        tessivo::FieldSchema schema;
        QString instructions;  // a template's, unless --instructions is given
        bool listMode = false; // a saved schema's or template's, unless --list is given
    };

    QCoro::Task<SchemaChoice> chooseSchema(const CommandParser& parser);

    // Kept by reference, so the services have to outlive the command.
    Services& _services;
    // The descriptions are empty because help returns its own text; a new option has to be
    // described there and added in addOptions.
    const QCommandLineOption _field{QStringLiteral("field"), {}, QStringLiteral("NAME:TYPE")};
    const QCommandLineOption _schemaFile{QStringLiteral("schema"), {}, QStringLiteral("FILE")};
    const QCommandLineOption _template{QStringLiteral("template"), {}, QStringLiteral("ID")};
    const QCommandLineOption _savedSchema{QStringLiteral("saved-schema"), {}, QStringLiteral("ID")};
    const QCommandLineOption _instructions{
        QStringLiteral("instructions"), {}, QStringLiteral("TEXT")};
    const QCommandLineOption _javaScript{QStringLiteral("js")};
    const QCommandLineOption _lean{QStringLiteral("lean")};
    const QCommandLineOption _list{QStringLiteral("list")};
    const QCommandLineOption _concurrency{QStringLiteral("concurrency"), {}, QStringLiteral("N")};
    const QCommandLineOption _format{QStringLiteral("format"), {}, QStringLiteral("FORMAT")};
    const QCommandLineOption _rpm{QStringLiteral("rpm"), {}, QStringLiteral("N")};
    const QCommandLineOption _input{QStringLiteral("input"), {}, QStringLiteral("FILE")};
    const QCommandLineOption _skipDone{QStringLiteral("skip-done")};
    // The one option here whose value may be left out, which is why addOptions registers it
    // through addOptionalValueOption.
    const QCommandLineOption _followNext{QStringLiteral("follow-next"), {}, QStringLiteral("N")};
};

} // namespace veltrane::cli
