/*
 * Reads and saves the API key through the shared repository, handing back its tasks for the caller
 * to await.
 */
#pragma once

#include "domain/repositories/settings_repository.h"

#include <memory>

namespace veltrane {

// Forwards to the settings store.
class ManageSettingsUseCase {
public:
    explicit ManageSettingsUseCase(std::shared_ptr<SettingsRepository> repository)
        : _repository(std::move(repository)) {}

    // Absent means that no key was saved.
    QCoro::Task<std::optional<QString>> getApiKey() { return _repository->getApiKey(); }
    QCoro::Task<> saveApiKey(QString key) { return _repository->saveApiKey(std::move(key)); }

private:
    std::shared_ptr<SettingsRepository> _repository;
};

} // namespace veltrane
