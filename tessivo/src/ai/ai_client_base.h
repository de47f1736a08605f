#pragma once

#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>

#include <QCoroTask>
#include <QString>
#include <chrono>

namespace tessivo {

// The AI client that the facade holds. Only Gemini exists.
class AIClientBase {
public:
    virtual ~AIClientBase() = default;
    AIClientBase(const AIClientBase&) = delete;
    AIClientBase& operator=(const AIClientBase&) = delete;

    const QString& apiKey() const { return _apiKey; }
    std::chrono::milliseconds timeout() const { return _timeout; }

    // One JSON object holding every schema field, from the page text; options carries
    // "instructions" (text or null). Failures are AIClientException.
    virtual QCoro::Task<Json> extractData(QString content, Json options, FieldSchema schema) = 0;

protected:
    AIClientBase(QString apiKey, std::chrono::milliseconds timeout)
        : _apiKey(std::move(apiKey))
        , _timeout(timeout) {}

private:
    const QString _apiKey;
    const std::chrono::milliseconds _timeout;
};

} // namespace tessivo
