#pragma once

#include "app/app_services.h"

namespace veltrane::cli {

// The use cases the commands run, from the app's composition root: the same stores the window
// uses, so that a run from the terminal lands in the same history and sees the same schemas,
// templates and key. The root is made with withKeyFromEnvironment, so the scrape use case
// takes the key from GEMINI_API_KEY when it is set.
struct Services {
    explicit Services(AppServices& root)
        : scrape(root.scrapeUseCase())
        , getHistory(root.getHistoryUseCase())
        , deleteHistoryItem(root.deleteHistoryItemUseCase())
        , clearHistory(root.clearHistoryUseCase())
        , schemas(root.manageSchemasUseCase())
        , templates(root.manageTemplatesUseCase())
        , settings(root.manageSettingsUseCase()) {}

    ScrapeUseCase& scrape;
    GetHistoryUseCase& getHistory;
    DeleteHistoryItemUseCase& deleteHistoryItem;
    ClearHistoryUseCase& clearHistory;
    ManageSchemasUseCase& schemas;
    ManageTemplatesUseCase& templates;
    // The credential store alone, whatever the environment says.
    ManageSettingsUseCase& settings;
};

} // namespace veltrane::cli
