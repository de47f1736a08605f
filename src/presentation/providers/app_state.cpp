/*
 * Builds the window's notifiers when first asked for and keeps the process-wide pointer to the
 * state QML sees. Four go through started, which also sets off their load; the loading flag's
 * notifier is just built. The pointer owns nothing: setInstance only stores it.
 */
#include "presentation/providers/app_state.h"

#include <algorithm>

namespace veltrane {

namespace {

AppState* theInstance = nullptr;

} // namespace

AppState::AppState(AppServices& services, AsyncNotifier::Delay retryDelay, QObject* parent)
    : QObject(parent)
    , _services(services)
    , _retryDelay(std::move(retryDelay)) {}

AppState::~AppState() {
    // Another AppState going away must leave the registered one in place.
    if (theInstance == this)
        theInstance = nullptr;
}

AppState* AppState::instance() {
    return theInstance;
}

void AppState::setInstance(AppState* state) {
    theInstance = state;
}

template <typename Notifier> Notifier* AppState::started(Notifier*& notifier) {
    if (!notifier) {
        // The member is filled before start(), so a call back into the accessor finds this
        // notifier.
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
    // Compared after clamping: -5 while the pace is 0 changes and signals nothing.
    if (clamped == requestsPerMinute())
        return;
    _services.pace().setRequestsPerMinute(clamped);
    emit requestsPerMinuteChanged();
}

ScrapingLoadingNotifier* AppState::scrapingLoading() {
    if (!_scrapingLoading)
        _scrapingLoading = new ScrapingLoadingNotifier(this);
    return _scrapingLoading;
}

} // namespace veltrane
