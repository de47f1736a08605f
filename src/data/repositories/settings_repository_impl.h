#pragma once

#include "data/repositories/preferences_store.h"
#include "data/repositories/reader_thread.h"
#include "domain/repositories/settings_repository.h"

#include <chrono>

namespace veltrane {

// The API key in the platform's credential store (service "Veltrane", entry "api_key"),
// never in plain text: there is no fallback to the preferences file.
//
// Every call to the store is bounded: a locked keyring is reported at once instead of
// raising an unlock prompt that nobody may answer, and a store that does not answer within
// the time limit is reported as unreachable.
class SettingsRepositoryImpl : public SettingsRepository {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{5000};

    explicit SettingsRepositoryImpl(std::chrono::milliseconds timeLimit = defaultTimeLimit);

    QCoro::Task<std::optional<QString>> getApiKey() override;
    QCoro::Task<> saveApiKey(QString key) override;

private:
    QCoro::Task<std::optional<QString>> readCredential();
    QCoro::Task<> writeCredential(QString key);

    std::chrono::milliseconds _timeLimit;
    PreferencesStore _preferences;
    ReaderThread _reader;
};

} // namespace veltrane
