#pragma once

#include "data/repositories/pace_preference.h"
#include "domain/usecases/clear_history_use_case.h"
#include "domain/usecases/delete_history_item_use_case.h"
#include "domain/usecases/get_history_use_case.h"
#include "domain/usecases/manage_schemas_use_case.h"
#include "domain/usecases/manage_settings_use_case.h"
#include "domain/usecases/manage_templates_use_case.h"
#include "domain/usecases/scrape_use_case.h"
#include "presentation/providers/api_key_notifier.h"
#include "presentation/providers/history_notifier.h"
#include "presentation/providers/saved_schemas_notifier.h"
#include "presentation/providers/scraping_loading_notifier.h"
#include "presentation/providers/templates_notifier.h"

#include <QObject>
#include <memory>

namespace veltrane {

// The one place where the stores, the use cases and the observable state are made: each on
// first use, once, living as long as this object. The window and the command line both take
// what they need from here.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(veltrane::HistoryNotifier* history READ history CONSTANT)
    Q_PROPERTY(veltrane::SavedSchemasNotifier* savedSchemas READ savedSchemas CONSTANT)
    Q_PROPERTY(veltrane::TemplatesNotifier* templates READ templates CONSTANT)
    Q_PROPERTY(veltrane::ApiKeyNotifier* apiKey READ apiKey CONSTANT)
    Q_PROPERTY(veltrane::ScrapingLoadingNotifier* scrapingLoading READ scrapingLoading CONSTANT)
    // "Requests per minute" of the settings page: the steady pace of model requests, 0 for none.
    Q_PROPERTY(int requestsPerMinute READ requestsPerMinute WRITE setRequestsPerMinute NOTIFY
                   requestsPerMinuteChanged)

public:
    // retryDelay waits between the retries of a failed first load.
    explicit AppState(AsyncNotifier::Delay retryDelay = AsyncNotifier::timerDelay(),
                      QObject* parent = nullptr);
    ~AppState() override;

    // The instance QML sees.
    static AppState* instance();
    static void setInstance(AppState* state);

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

    HistoryNotifier* history();
    SavedSchemasNotifier* savedSchemas();
    TemplatesNotifier* templates();
    ApiKeyNotifier* apiKey();
    ScrapingLoadingNotifier* scrapingLoading();

    int requestsPerMinute() const { return _pace.requestsPerMinute(); }
    // Values outside 0 to PacePreference::maximum are clamped into it.
    void setRequestsPerMinute(int value);

signals:
    void requestsPerMinuteChanged();

private:
    template <typename Notifier> Notifier* started(Notifier*& notifier);

    AsyncNotifier::Delay _retryDelay;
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

    HistoryNotifier* _history = nullptr;
    SavedSchemasNotifier* _savedSchemas = nullptr;
    TemplatesNotifier* _templates = nullptr;
    ApiKeyNotifier* _apiKey = nullptr;
    ScrapingLoadingNotifier* _scrapingLoading = nullptr;
};

} // namespace veltrane
