#pragma once

#include "domain/repositories/settings_repository.h"

#include <memory>

namespace veltrane::cli {

// The API key from GEMINI_API_KEY when it is set and not empty (the convention of Gemini's
// own tools), else from the credential store behind it. Saving always goes to the store.
class EnvironmentSettingsRepository : public SettingsRepository {
public:
    static constexpr const char* variable = "GEMINI_API_KEY";

    explicit EnvironmentSettingsRepository(std::shared_ptr<SettingsRepository> stored);

    static bool isKeyInEnvironment();

    QCoro::Task<std::optional<QString>> getApiKey() override;
    QCoro::Task<> saveApiKey(QString key) override;

private:
    std::shared_ptr<SettingsRepository> _stored;
};

// The command line's settings override for AppServices: the stored settings behind an
// EnvironmentSettingsRepository.
std::shared_ptr<SettingsRepository>
withKeyFromEnvironment(std::shared_ptr<SettingsRepository> stored);

} // namespace veltrane::cli
