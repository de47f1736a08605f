#pragma once

#include "cli/environment_settings_repository.h"
#include "presentation/providers/app_state.h"

#include <memory>

namespace veltrane::cli {

// The commands' view of the app's state graph: the same stores and use cases the window
// uses, so that a run from the terminal lands in the same history and sees the same
// schemas, templates and key.
struct Services {
    explicit Services(AppState& state)
        : scrape(state.scraperRepository(),
                 std::make_shared<EnvironmentSettingsRepository>(state.settingsRepository()))
        , getHistory(state.getHistoryUseCase())
        , deleteHistoryItem(state.deleteHistoryItemUseCase())
        , clearHistory(state.clearHistoryUseCase())
        , schemas(state.manageSchemasUseCase())
        , templates(state.manageTemplatesUseCase())
        , settings(state.manageSettingsUseCase()) {}

    // The command line alone takes the key from GEMINI_API_KEY when it is set.
    ScrapeUseCase scrape;
    GetHistoryUseCase& getHistory;
    DeleteHistoryItemUseCase& deleteHistoryItem;
    ClearHistoryUseCase& clearHistory;
    ManageSchemasUseCase& schemas;
    ManageTemplatesUseCase& templates;
    // The credential store alone, whatever the environment says.
    ManageSettingsUseCase& settings;
};

} // namespace veltrane::cli
