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
    // A list's page over maxContentLength is asked in parts of at most that size, up to this
    // much page text in all; what lies beyond counts as lost parts.
    static constexpr qsizetype maxListContentLength = 50 * maxContentLength;
    // A part whose reply the output cap cuts is split in two and asked again, down to parts of
    // this much page text.
    static constexpr qsizetype minListPartLength = 2000;
    // How many of the items at each side of a part boundary are compared for repeats.
    static constexpr qsizetype boundaryWindow = 8;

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
    // Appends the items of the next part of a page to those of the parts before it. Parts
    // overlap, so the first items of the next part may repeat the last of the earlier ones:
    // a repeat (the same values) is dropped, and an earlier item that the next part gives
    // whole (every value it has is the same there) is replaced by the whole one.
    static void _joinPartItems(Json& joined, Json next);
    // Whether the reply stopped at its output cap, so that its text is cut.
    static bool _replyCut(const gemini::GenerateContentResponse& reply);
    static AIClientException _handleGeminiException(const gemini::GeminiException& error);

private:
    // Servers and gateways may echo the key in their messages; it never travels on from here.
    QString withoutKey(const QString& text) const;
    // Any failure to read a reply, as the client reports it (logged, without the key).
    AIClientException extractionFailure(const std::exception& error) const;
    QCoro::Task<Extraction> extractUncached(QString content, Json options, FieldSchema schema);
    // A list's page in as many requests as its text and the replies need.
    QCoro::Task<Extraction> extractList(QString content, std::optional<QString> instructions,
                                        FieldSchema schema);
    // The reply's items, or a BilledAIClientException when they cannot be read.
    Json listItemsOf(const gemini::GenerateContentResponse& reply, const FieldSchema& schema) const;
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
