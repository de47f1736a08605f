#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace veltrane {

// The user's Gemini API key.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    // The key exactly as last saved, or absent when none was saved.
    virtual QCoro::Task<std::optional<QString>> getApiKey() = 0;
    virtual QCoro::Task<> saveApiKey(QString key) = 0;
};

} // namespace veltrane
