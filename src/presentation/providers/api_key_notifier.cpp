#include "presentation/providers/api_key_notifier.h"

#include "domain/entities/api_key_check.h"
#include "presentation/providers/app_state.h"
#include <tessivo/exceptions.h>

namespace veltrane {

ApiKeyNotifier::ApiKeyNotifier(AppState& state, Delay delay)
    : AsyncNotifier(std::move(delay), &state)
    , _state(state) {}

QCoro::Task<> ApiKeyNotifier::fetch() {
    _held = co_await _state.services().manageSettingsUseCase().getApiKey();
}

QCoro::Task<> ApiKeyNotifier::recheckAsync() {
    if (status() != AsyncStatus::Status::Data)
        co_return; // the first read is still on its way, or failed and says so
    std::optional<QString> key;
    try {
        key = co_await _state.services().manageSettingsUseCase().getApiKey();
    } catch (...) {
        co_return; // the key shown stays; the next save or start says what is wrong
    }
    if (key == _held)
        co_return;
    _held = std::move(key);
    emit statusChanged();
}

QString ApiKeyNotifier::problemWith(const QString& key) const {
    return apiKeyProblem(key);
}

QCoro::Task<> ApiKeyNotifier::saveAsync(QString key) {
    co_await _state.services().manageSettingsUseCase().saveApiKey(key);
    _held = std::move(key);
    setData();
}

} // namespace veltrane

namespace veltrane {

QCoro::Task<QString> ApiKeyNotifier::saveOrExplain(QString key) {
    try {
        co_await saveAsync(std::move(key));
    } catch (const std::exception& error) {
        co_return tessivo::errorText(error);
    }
    co_return QString();
}

} // namespace veltrane
