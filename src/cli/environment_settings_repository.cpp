/*
 * Decides at each read where the API key comes from: a non-empty environment variable wins without
 * the wrapped repository being asked. Saving bypasses the variable, so a newly saved key has no
 * effect on reads while the variable is set.
 */
#include "cli/environment_settings_repository.h"

#include "domain/entities/api_key_check.h"

#include <QtGlobal>
#include <stdexcept>

namespace veltrane::cli {

EnvironmentSettingsRepository::EnvironmentSettingsRepository(
    std::shared_ptr<SettingsRepository> stored)
    : _stored(std::move(stored)) {}

bool EnvironmentSettingsRepository::isKeyInEnvironment() {
    return !qEnvironmentVariableIsEmpty(variable);
}

QCoro::Task<std::optional<QString>> EnvironmentSettingsRepository::getApiKey() {
    if (isKeyInEnvironment()) {
        QString key = qEnvironmentVariable(variable);
        // A key with a problem throws, naming the variable, instead of falling back to the stored
        // key.
        if (const QString problem = apiKeyProblem(key); !problem.isEmpty())
            throw std::runtime_error(
                (QLatin1String(variable) + QStringLiteral(": ") + problem).toStdString());
        co_return key;
    }
    co_return co_await _stored->getApiKey();
}

QCoro::Task<> EnvironmentSettingsRepository::saveApiKey(QString key) {
    co_await _stored->saveApiKey(std::move(key));
}

std::shared_ptr<SettingsRepository>
withKeyFromEnvironment(std::shared_ptr<SettingsRepository> stored) {
    return std::make_shared<EnvironmentSettingsRepository>(std::move(stored));
}

} // namespace veltrane::cli
