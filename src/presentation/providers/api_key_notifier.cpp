#include "presentation/providers/api_key_notifier.h"

#include "presentation/providers/app_state.h"

namespace veltrane {

ApiKeyNotifier::ApiKeyNotifier(AppState& state, Delay delay)
    : AsyncNotifier(std::move(delay), &state)
    , _state(state) {}

QCoro::Task<> ApiKeyNotifier::fetch() {
    _held = co_await _state.manageSettingsUseCase().getApiKey();
}

QCoro::Task<> ApiKeyNotifier::saveAsync(QString key) {
    co_await _state.manageSettingsUseCase().saveApiKey(key);
    _held = std::move(key);
    setData();
}

} // namespace veltrane
