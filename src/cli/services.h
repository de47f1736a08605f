#pragma once

#include "cli/environment_settings_repository.h"
#include "data/repositories/schema_repository_impl.h"
#include "data/repositories/scraper_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/template_repository_impl.h"
#include "domain/usecases/clear_history_use_case.h"
#include "domain/usecases/delete_history_item_use_case.h"
#include "domain/usecases/get_history_use_case.h"
#include "domain/usecases/manage_schemas_use_case.h"
#include "domain/usecases/manage_settings_use_case.h"
#include "domain/usecases/manage_templates_use_case.h"
#include "domain/usecases/scrape_use_case.h"

#include <memory>

namespace veltrane::cli {

// The same stores and use cases the app wires, so that a run from the terminal lands in the
// same history and sees the same schemas, templates and key.
struct Services {
    std::shared_ptr<ScraperRepository> scraper = std::make_shared<ScraperRepositoryImpl>();
    std::shared_ptr<SettingsRepository> storedSettings = std::make_shared<SettingsRepositoryImpl>();

    ScrapeUseCase scrape{scraper, std::make_shared<EnvironmentSettingsRepository>(storedSettings)};
    GetHistoryUseCase getHistory{scraper};
    DeleteHistoryItemUseCase deleteHistoryItem{scraper};
    ClearHistoryUseCase clearHistory{scraper};
    ManageSchemasUseCase schemas{std::make_shared<SchemaRepositoryImpl>()};
    ManageTemplatesUseCase templates{std::make_shared<TemplateRepositoryImpl>()};
    // The credential store alone, whatever the environment says.
    ManageSettingsUseCase settings{storedSettings};
};

} // namespace veltrane::cli
