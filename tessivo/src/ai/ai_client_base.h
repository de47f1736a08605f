#pragma once

#include <tessivo/exceptions.h>
#include <tessivo/field_schema.h>
#include <tessivo/json_text.h>
#include <tessivo/scraping_result.h>

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace tessivo {

// A failure of a reply that arrived and was billed, though it could not be used: its tokens
// count in the run's usage all the same.
class BilledAIClientException : public AIClientException {
public:
    BilledAIClientException(const AIClientException& failure, TokenUsage usage)
        : AIClientException(failure)
        , _usage(usage) {}
    const TokenUsage& tokenUsage() const { return _usage; }

private:
    TokenUsage _usage;
};

// The AI client that the facade holds. Only Gemini exists.
class AIClientBase {
public:
    virtual ~AIClientBase() = default;
    AIClientBase(const AIClientBase&) = delete;
    AIClientBase& operator=(const AIClientBase&) = delete;

    const QString& apiKey() const { return _apiKey; }
    std::chrono::milliseconds timeout() const { return _timeout; }

    struct Extraction {
        Json data;
        std::optional<TokenUsage> tokenUsage; // absent when no request was made
        // Model requests made for it: 0 for a cached answer, more than 1 for a list read in parts.
        int requests = 0;
        // Parts of a list's page that the model's reply could not hold even split down to the
        // smallest part, so their records are missing.
        int lostParts = 0;
    };

    // One JSON object holding every schema field, from the page text; options carries
    // "instructions" (text or null). Failures are AIClientException.
    virtual QCoro::Task<Extraction> extract(QString content, Json options, FieldSchema schema) = 0;

    // The most requests a run has in flight at once.
    virtual void setConcurrency(int) {}
    // Raises the failure that ends every URL not yet done once the key's daily quota is used up.
    virtual void throwIfQuotaUsedUp() const {}

    // The object alone.
    QCoro::Task<Json> extractData(QString content, Json options, FieldSchema schema) {
        co_return (co_await extract(std::move(content), std::move(options), std::move(schema)))
            .data;
    }

protected:
    AIClientBase(QString apiKey, std::chrono::milliseconds timeout)
        : _apiKey(std::move(apiKey))
        , _timeout(timeout) {}

private:
    const QString _apiKey;
    const std::chrono::milliseconds _timeout;
};

} // namespace tessivo
