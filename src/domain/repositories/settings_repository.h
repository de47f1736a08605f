#pragma once

#include <tessivo/exceptions.h>

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace veltrane {

// The credential store cannot serve at all (none running, locked, or not answering): asking
// again at once will not help, so the window does not retry it.
class CredentialStoreUnavailable : public tessivo::PlainException {
public:
    using tessivo::PlainException::PlainException;
};

// No API key is saved (or an empty one): the window says where to set it.
class MissingApiKeyException : public tessivo::PlainException {
public:
    MissingApiKeyException()
        : tessivo::PlainException(QStringLiteral("API Key is missing")) {}
};

// The user's Gemini API key.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    // The key exactly as last saved, or absent when none was saved.
    virtual QCoro::Task<std::optional<QString>> getApiKey() = 0;
    virtual QCoro::Task<> saveApiKey(QString key) = 0;
};

} // namespace veltrane
