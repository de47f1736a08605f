#pragma once

#include "data/repositories/preferences_store.h"
#include "data/repositories/reader_thread.h"
#include "domain/repositories/settings_repository.h"

namespace veltrane {

// The API key in the platform's credential store (service "Veltrane", entry "api_key"),
// never in plain text: there is no fallback to the preferences file.
class SettingsRepositoryImpl : public SettingsRepository {
public:
    QCoro::Task<std::optional<QString>> getApiKey() override;
    QCoro::Task<> saveApiKey(QString key) override;

private:
    static QCoro::Task<std::optional<QString>> readCredential();
    static QCoro::Task<> writeCredential(QString key);

    PreferencesStore _preferences;
    ReaderThread _reader;
};

} // namespace veltrane
