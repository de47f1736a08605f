#pragma once

#include "data/repositories/pace_preference.h"
#include "domain/repositories/schema_repository.h"
#include "domain/repositories/scraper_repository.h"
#include "domain/repositories/settings_repository.h"
#include "domain/repositories/template_repository.h"
#include "domain/usecases/clear_history_use_case.h"
#include "domain/usecases/delete_history_item_use_case.h"
#include "domain/usecases/get_history_use_case.h"
#include "domain/usecases/manage_schemas_use_case.h"
#include "domain/usecases/manage_settings_use_case.h"
#include "domain/usecases/manage_templates_use_case.h"
#include "domain/usecases/scrape_use_case.h"

#include <functional>
#include <memory>

namespace veltrane {

// Where the stores and the use cases over them are made: each on first use, once, living as
// long as this object. The window (through AppState) and the command line both take what
// they need from here, so a run from either lands in the same history and sees the same
// schemas, templates and key. Plain C++: it needs neither QML nor a window.
class AppServices {
public:
    // Wraps the stored settings for the scrape use case alone; the settings use case always
    // sees the credential store itself. The command line's wrapper takes the key from
    // GEMINI_API_KEY when that is set.
    using SettingsOverride =
        std::function<std::shared_ptr<SettingsRepository>(std::shared_ptr<SettingsRepository>)>;

    explicit AppServices(SettingsOverride scrapeSettings = {});
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;
    ~AppServices();

    std::shared_ptr<SettingsRepository> settingsRepository();
    std::shared_ptr<ScraperRepository> scraperRepository();
    std::shared_ptr<SchemaRepository> schemaRepository();
    std::shared_ptr<TemplateRepository> templateRepository();

    ScrapeUseCase& scrapeUseCase();
    GetHistoryUseCase& getHistoryUseCase();
    DeleteHistoryItemUseCase& deleteHistoryItemUseCase();
    ClearHistoryUseCase& clearHistoryUseCase();
    ManageSchemasUseCase& manageSchemasUseCase();
    ManageTemplatesUseCase& manageTemplatesUseCase();
    ManageSettingsUseCase& manageSettingsUseCase();

    // "Requests per minute" of the settings page.
    PacePreference& pace() { return _pace; }

private:
    SettingsOverride _scrapeSettings;
    PacePreference _pace;

    std::shared_ptr<SettingsRepository> _settingsRepository;
    std::shared_ptr<ScraperRepository> _scraperRepository;
    std::shared_ptr<SchemaRepository> _schemaRepository;
    std::shared_ptr<TemplateRepository> _templateRepository;

    std::unique_ptr<ScrapeUseCase> _scrapeUseCase;
    std::unique_ptr<GetHistoryUseCase> _getHistoryUseCase;
    std::unique_ptr<DeleteHistoryItemUseCase> _deleteHistoryItemUseCase;
    std::unique_ptr<ClearHistoryUseCase> _clearHistoryUseCase;
    std::unique_ptr<ManageSchemasUseCase> _manageSchemasUseCase;
    std::unique_ptr<ManageTemplatesUseCase> _manageTemplatesUseCase;
    std::unique_ptr<ManageSettingsUseCase> _manageSettingsUseCase;
};

} // namespace veltrane
