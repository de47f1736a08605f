#pragma once

#include "ai/ai_client_base.h"
#include "ai/gemini/gemini_exceptions.h"
#include "ai/gemini/generate_content_response.h"
#include "ai/gemini/generative_model.h"
#include "ai/gemini/schema.h"
#include "ai/request_pacer.h"
#include "core/assign_once.h"
#include "utils/response_cache.h"
#include <tessivo/exceptions.h>
#include <tessivo/options.h>
#include <tessivo/stop_token.h>

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace tessivo {

class GeminiClient : public AIClientBase {
public:
    static QString providerName() { return QStringLiteral("Gemini"); }
    static constexpr qsizetype maxContentLength = 100000;
    static constexpr qsizetype minTruncatedLength = 80000;
    static constexpr qsizetype previewLength = 1000;
    // The option that asks for every record of a page instead of one: {"listMode": true}.
    static constexpr const char* listModeOption = "listMode";
    // A list of records needs far more room than one record does.
    static constexpr int listMaxOutputTokens = 8192;
    // The most records one page's list keeps; the rest are dropped with a warning.
    static constexpr qsizetype maxListItems = 10000;

    // Use AIClientFactory::create, which also opens the model handle.
    GeminiClient(QString apiKey, ResponseCache& cache, GeminiSettings settings = {},
                 StopToken stop = {}, int requestsPerMinute = 0, RetryWaitCallback onWait = {});

    static QString dailyQuotaMessage() {
        return QStringLiteral("Daily request quota of this API key is used up");
    }

    const QString& modelName() const { return _modelName; }
    ResponseCache& cache() const { return _cache; }

    QCoro::Task<Extraction> extract(QString content, Json options, FieldSchema schema) override;
    void setConcurrency(int concurrency) override { _pacer.setCeiling(concurrency); }
    void throwIfQuotaUsedUp() const override;
    RequestPacer& pacer() { return _pacer; }

    // The steps below are the client's internals, public so that tests can pin each one.

    // Opens the model handle; call exactly once. Raises AIClientException when that fails.
    void _initializeModel();
    gemini::GenerativeModel& _modelHandle() const;

    static QList<gemini::SafetySetting> safetySettings();
    static gemini::Schema _buildGeminiSchema(const FieldSchema& schema);
    static gemini::Schema _schemaFromType(const QString& typeName);
    static gemini::GenerationConfig generationConfig(const FieldSchema& schema,
                                                     bool listMode = false);

    static QString _buildPromptForResponseSchema(const QString& content,
                                                 const std::optional<QString>& instructions);
    static QString _truncateContent(const QString& content);
    QCoro::Task<gemini::GenerateContentResponse>
    _generateContent(QString prompt, FieldSchema schema, bool listMode = false);
    static Json _parseResponse(const gemini::GenerateContentResponse& reply);
    static Json _normalizeParsedData(const Json& parsed, const FieldSchema& schema);

    // List mode (gemini_list_response.cpp).
    static bool isListMode(const Json& options);
    // OBJECT {items: ARRAY of the item node}, "items" required.
    static gemini::Schema _buildListSchema(const FieldSchema& schema);
    // The reply's items: {"items": [...]} gives its list, a bare object a list of one (also
    // when the schema has an "items" field and the object holds more), a bare JSON array
    // itself. Fails as _parseResponse does.
    static Json _parseListResponse(const gemini::GenerateContentResponse& reply,
                                   const FieldSchema& schema);
    // Each object item normalised as one record is; anything else in the list is dropped.
    static Json _normalizeListItems(const Json& items, const FieldSchema& schema);
    static AIClientException _handleGeminiException(const gemini::GeminiException& error);

private:
    // Servers and gateways may echo the key in their messages; it never travels on from here.
    QString withoutKey(const QString& text) const;
    QCoro::Task<Extraction> extractUncached(QString content, Json options, FieldSchema schema);
    // One request, tried again while the server asks for patience.
    QCoro::Task<gemini::GenerateContentResponse>
    generateWithRetries(QList<gemini::Content> contents, gemini::GenerationConfig config);
    AIClientException quotaUsedUp() const;

    const QString _modelName;
    ResponseCache& _cache;
    const QString _baseUrl;
    const StopToken _stop;
    const RetrySettings _retry;
    const RetryWaitCallback _onWait;
    RequestPacer _pacer;
    AssignOnce<gemini::GenerativeModel> _model{"_model"};
};

} // namespace tessivo
