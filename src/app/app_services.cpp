/*
 * Makes the repositories and use cases on demand: each getter hands its own member slot and a
 * small factory to once(), which fills an empty slot and otherwise returns what is there. The
 * use-case factories call the repository getters, so asking for a use case first also makes the
 * repository under it, and the scrape and history use cases are all given the same
 * ScraperRepository. The slots are tested without a lock, so the getters belong on one thread.
 */
#include "app/app_services.h"

#include "data/repositories/schema_repository_impl.h"
#include "data/repositories/scraper_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/template_repository_impl.h"

namespace veltrane {

namespace {

// Made on first use, then the same one.
template <typename Value, typename Make> Value& once(Value& slot, Make make) {
    // An empty slot is the only mark of "not made yet": if make() throws, the slot stays empty and
    // the next call tries again.
    if (!slot)
        slot = make();
    return slot;
}

} // namespace

AppServices::AppServices(SettingsOverride scrapeSettings)
    : _scrapeSettings(std::move(scrapeSettings)) {}

AppServices::~AppServices() = default;

std::shared_ptr<SettingsRepository> AppServices::settingsRepository() {
    return once(_settingsRepository, [] { return std::make_shared<SettingsRepositoryImpl>(); });
}

std::shared_ptr<ScraperRepository> AppServices::scraperRepository() {
    return once(_scraperRepository, [] { return std::make_shared<ScraperRepositoryImpl>(); });
}

std::shared_ptr<SchemaRepository> AppServices::schemaRepository() {
    return once(_schemaRepository, [] { return std::make_shared<SchemaRepositoryImpl>(); });
}

std::shared_ptr<TemplateRepository> AppServices::templateRepository() {
    return once(_templateRepository, [] { return std::make_shared<TemplateRepositoryImpl>(); });
}

ScrapeUseCase& AppServices::scrapeUseCase() {
    return *once(_scrapeUseCase, [this] {
        // A local copy of the pointer, so the wrapper below changes only what the scrape use case
        // receives; _settingsRepository keeps the plain store.
        auto settings = settingsRepository();
        // An empty std::function tests false, and the settings then pass through unwrapped.
        if (_scrapeSettings)
            settings = _scrapeSettings(std::move(settings));
        return std::make_unique<ScrapeUseCase>(scraperRepository(), std::move(settings));
    });
}

GetHistoryUseCase& AppServices::getHistoryUseCase() {
    return *once(_getHistoryUseCase,
                 [this] { return std::make_unique<GetHistoryUseCase>(scraperRepository()); });
}

DeleteHistoryItemUseCase& AppServices::deleteHistoryItemUseCase() {
    return *once(_deleteHistoryItemUseCase, [this] {
        return std::make_unique<DeleteHistoryItemUseCase>(scraperRepository());
    });
}

ClearHistoryUseCase& AppServices::clearHistoryUseCase() {
    return *once(_clearHistoryUseCase,
                 [this] { return std::make_unique<ClearHistoryUseCase>(scraperRepository()); });
}

ManageSchemasUseCase& AppServices::manageSchemasUseCase() {
    return *once(_manageSchemasUseCase,
                 [this] { return std::make_unique<ManageSchemasUseCase>(schemaRepository()); });
}

ManageTemplatesUseCase& AppServices::manageTemplatesUseCase() {
    return *once(_manageTemplatesUseCase,
                 [this] { return std::make_unique<ManageTemplatesUseCase>(templateRepository()); });
}

ManageSettingsUseCase& AppServices::manageSettingsUseCase() {
    return *once(_manageSettingsUseCase,
                 [this] { return std::make_unique<ManageSettingsUseCase>(settingsRepository()); });
}

} // namespace veltrane
