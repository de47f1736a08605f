#include "cli/environment_settings_repository.h"

#include <QtGlobal>

namespace veltrane::cli {

EnvironmentSettingsRepository::EnvironmentSettingsRepository(
    std::shared_ptr<SettingsRepository> stored)
    : _stored(std::move(stored)) {}

bool EnvironmentSettingsRepository::isKeyInEnvironment() {
    return !qEnvironmentVariableIsEmpty(variable);
}

QCoro::Task<std::optional<QString>> EnvironmentSettingsRepository::getApiKey() {
    if (isKeyInEnvironment())
        co_return qEnvironmentVariable(variable);
    co_return co_await _stored->getApiKey();
}

QCoro::Task<> EnvironmentSettingsRepository::saveApiKey(QString key) {
    co_await _stored->saveApiKey(std::move(key));
}

} // namespace veltrane::cli
