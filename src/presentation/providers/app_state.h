#pragma once

#include "app/app_services.h"
#include "presentation/providers/api_key_notifier.h"
#include "presentation/providers/history_notifier.h"
#include "presentation/providers/saved_schemas_notifier.h"
#include "presentation/providers/scraping_loading_notifier.h"
#include "presentation/providers/templates_notifier.h"

#include <QObject>
#include <memory>

namespace veltrane {

// The observable state QML sees, over the stores and use cases of AppServices: the notifiers,
// each made on first use, once, living as long as this object.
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
    // retryDelay waits between the retries of a failed first load. The services outlive it.
    explicit AppState(AppServices& services,
                      AsyncNotifier::Delay retryDelay = AsyncNotifier::timerDelay(),
                      QObject* parent = nullptr);
    ~AppState() override;

    // The instance QML sees.
    static AppState* instance();
    static void setInstance(AppState* state);

    AppServices& services() { return _services; }

    HistoryNotifier* history();
    SavedSchemasNotifier* savedSchemas();
    TemplatesNotifier* templates();
    ApiKeyNotifier* apiKey();
    ScrapingLoadingNotifier* scrapingLoading();

    int requestsPerMinute() const { return _services.pace().requestsPerMinute(); }
    // Values outside 0 to PacePreference::maximum are clamped into it.
    void setRequestsPerMinute(int value);

signals:
    void requestsPerMinuteChanged();

private:
    template <typename Notifier> Notifier* started(Notifier*& notifier);

    AppServices& _services;
    AsyncNotifier::Delay _retryDelay;

    HistoryNotifier* _history = nullptr;
    SavedSchemasNotifier* _savedSchemas = nullptr;
    TemplatesNotifier* _templates = nullptr;
    ApiKeyNotifier* _apiKey = nullptr;
    ScrapingLoadingNotifier* _scrapingLoading = nullptr;
};

} // namespace veltrane
