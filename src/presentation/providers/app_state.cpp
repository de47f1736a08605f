#include "presentation/providers/app_state.h"

#include <algorithm>

#include "data/repositories/schema_repository_impl.h"
#include "data/repositories/scraper_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/template_repository_impl.h"

namespace veltrane {

namespace {

AppState* theInstance = nullptr;

// Made on first use, then the same one.
template <typename Value, typename Make> Value& once(Value& slot, Make make) {
    if (!slot)
        slot = make();
    return slot;
}

} // namespace

AppState::AppState(AsyncNotifier::Delay retryDelay, QObject* parent)
    : QObject(parent)
    , _retryDelay(std::move(retryDelay)) {}

AppState::~AppState() {
    if (theInstance == this)
        theInstance = nullptr;
}

AppState* AppState::instance() {
    return theInstance;
}

void AppState::setInstance(AppState* state) {
    theInstance = state;
}

std::shared_ptr<SettingsRepository> AppState::settingsRepository() {
    return once(_settingsRepository, [] { return std::make_shared<SettingsRepositoryImpl>(); });
}

std::shared_ptr<ScraperRepository> AppState::scraperRepository() {
    return once(_scraperRepository, [] { return std::make_shared<ScraperRepositoryImpl>(); });
}

std::shared_ptr<SchemaRepository> AppState::schemaRepository() {
    return once(_schemaRepository, [] { return std::make_shared<SchemaRepositoryImpl>(); });
}

std::shared_ptr<TemplateRepository> AppState::templateRepository() {
    return once(_templateRepository, [] { return std::make_shared<TemplateRepositoryImpl>(); });
}

ScrapeUseCase& AppState::scrapeUseCase() {
    return *once(_scrapeUseCase, [this] {
        return std::make_unique<ScrapeUseCase>(scraperRepository(), settingsRepository());
    });
}

GetHistoryUseCase& AppState::getHistoryUseCase() {
    return *once(_getHistoryUseCase,
                 [this] { return std::make_unique<GetHistoryUseCase>(scraperRepository()); });
}

DeleteHistoryItemUseCase& AppState::deleteHistoryItemUseCase() {
    return *once(_deleteHistoryItemUseCase, [this] {
        return std::make_unique<DeleteHistoryItemUseCase>(scraperRepository());
    });
}

ClearHistoryUseCase& AppState::clearHistoryUseCase() {
    return *once(_clearHistoryUseCase,
                 [this] { return std::make_unique<ClearHistoryUseCase>(scraperRepository()); });
}

ManageSchemasUseCase& AppState::manageSchemasUseCase() {
    return *once(_manageSchemasUseCase,
                 [this] { return std::make_unique<ManageSchemasUseCase>(schemaRepository()); });
}

ManageTemplatesUseCase& AppState::manageTemplatesUseCase() {
    return *once(_manageTemplatesUseCase,
                 [this] { return std::make_unique<ManageTemplatesUseCase>(templateRepository()); });
}

ManageSettingsUseCase& AppState::manageSettingsUseCase() {
    return *once(_manageSettingsUseCase,
                 [this] { return std::make_unique<ManageSettingsUseCase>(settingsRepository()); });
}

template <typename Notifier> Notifier* AppState::started(Notifier*& notifier) {
    if (!notifier) {
        notifier = new Notifier(*this, _retryDelay);
        notifier->start();
    }
    return notifier;
}

HistoryNotifier* AppState::history() {
    return started(_history);
}

SavedSchemasNotifier* AppState::savedSchemas() {
    return started(_savedSchemas);
}

TemplatesNotifier* AppState::templates() {
    return started(_templates);
}

ApiKeyNotifier* AppState::apiKey() {
    return started(_apiKey);
}

void AppState::setRequestsPerMinute(int value) {
    const int clamped = std::clamp(value, 0, PacePreference::maximum);
    if (clamped == requestsPerMinute())
        return;
    _pace.setRequestsPerMinute(clamped);
    emit requestsPerMinuteChanged();
}

ScrapingLoadingNotifier* AppState::scrapingLoading() {
    return once(_scrapingLoading, [this] { return new ScrapingLoadingNotifier(this); });
}

} // namespace veltrane
